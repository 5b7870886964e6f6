#pragma once
#include "protocols/ModalRunner.h"

#include <QDialog>

class DataGrid;
class RecordSearch;

namespace studydesk {

class Tdm;

// "Выбор программы обучения": every programme with its number of questions, the navigator and the
// record search over programmes. "Выбрать" opens the learning browser on the current programme
// (one without questions is refused) and, when the browser closes, closes the chooser too.
class TfmSelProg : public QDialog {
    Q_OBJECT
  public:
    // Opens the data module's programme list; throws db::Error when the bank cannot be read.
    // `runner` shows the learning browser.
    TfmSelProg(Tdm& dm, ModalRunner runner, QWidget* parent = nullptr);
    ~TfmSelProg() override;

    // The open chooser, if any: there is at most one.
    static TfmSelProg* instance();

    DataGrid* grid() const { return m_grid; }
    RecordSearch& search() const { return *m_search; }

  private:
    void selectClicked();

    Tdm& m_dm;
    ModalRunner m_runner;
    DataGrid* m_grid = nullptr;
    RecordSearch* m_search = nullptr;
};

} // namespace studydesk

#pragma once
#include "protocols/ModalRunner.h"

#include <QDialog>

class DataGrid;
class RecordSearch;

namespace studydesk {

class Tdm;

// "Выбор комплекта билетов": the card sets with their number of cards, the navigator and the record
// search over card sets. "Выбрать" opens card study on the current set; the chooser stays open, so
// that another set can be chosen afterwards.
class TfmQCardSet : public QDialog {
    Q_OBJECT
  public:
    // Shows the data module's card-set list, which the caller opens. `runner` shows card study.
    TfmQCardSet(Tdm& dm, ModalRunner runner, QWidget* parent = nullptr);
    ~TfmQCardSet() override;

    // The open chooser, if any: there is at most one.
    static TfmQCardSet* instance();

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

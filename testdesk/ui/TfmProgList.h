#pragma once
#include "testdesk/core/Choices.h"

#include <QDialog>
#include <memory>

class AppContext;
class DataGrid;
class RecordSearch;
class RowSet;

namespace testdesk {

// "Справочник программ": every programme of the question bank with its number of questions, the
// record search over programmes, and the choice of one. In testdesk "Выбрать / Выход" chooses and
// any other way out keeps the caller's choice; in bankcraft the choice is -1 from the moment the
// picker opens until "Выбрать" is pressed. Choosing from an empty list gives ProgCode -1.
class TfmProgList : public QDialog {
    Q_OBJECT
  public:
    // Throws db::Error when the question bank cannot be read.
    TfmProgList(AppContext& ctx, ProgrammeChoice* choice, QWidget* parent = nullptr);
    ~TfmProgList() override;

    RowSet& rows() const { return *m_rows; }
    DataGrid* grid() const { return m_grid; }
    RecordSearch& search() const { return *m_search; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void selectClicked();

    ProgrammeChoice* m_choice;
    std::unique_ptr<RowSet> m_rows;
    DataGrid* m_grid = nullptr;
    RecordSearch* m_search = nullptr;
};

} // namespace testdesk

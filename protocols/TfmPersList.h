#pragma once
#include "protocols/EmployeeChoice.h"
#include "protocols/ModalRunner.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class AppContext;
class DataGrid;
class RecordSearch;
class RowSet;

namespace protocols {

class TfmEdPers;

// "Справочник сотрудников": the employees with their enterprise and position, the record search,
// new, edit and delete. In testdesk it is also where the examiner chooses the employee to be tested
// ("Выбрать / Выход"); in bankcraft "Выход" only closes it. The two programs also differ in how a
// deletion is written and reported and in how a code is searched.
class TfmPersList : public QDialog {
    Q_OBJECT
  public:
    // `selection` (testdesk) receives the chosen employee and is told when the chosen one is deleted;
    // it is left alone when the window closes by its frame. Throws db::Error when the personnel
    // database cannot be read.
    TfmPersList(AppContext& ctx, EmployeeChoice* selection, QWidget* parent = nullptr);
    ~TfmPersList() override;

    // The live list, if any: there is at most one.
    static TfmPersList* instance();

    // How the editor is shown; modal by default.
    void setEditorRunner(ModalRunner runner) { m_editorRunner = std::move(runner); }

    RowSet& rows() const { return *m_rows; }
    DataGrid* grid() const { return m_grid; }
    RecordSearch& search() const { return *m_search; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void newClicked();
    void editClicked();
    void deleteClicked();
    void selectClicked();
    // Shows the editor and then reads the list again at the remembered row number, or at the
    // employee the editor saved when `toSaved`.
    void runEditor(TfmEdPers* editor, bool toSaved);
    TfmEdPers* editor();

    AppContext& m_ctx;
    EmployeeChoice* m_selection;
    bool m_testdesk;
    std::unique_ptr<RowSet> m_rows;
    DataGrid* m_grid = nullptr;
    RecordSearch* m_search = nullptr;
    ModalRunner m_editorRunner;

    static QPointer<TfmPersList> s_instance;
};

} // namespace protocols

#pragma once
#include "RowSet.h"
#include "protocols/ModalRunner.h"
#include "testdesk/core/TestContext.h"

#include <QDialog>
#include <functional>
#include <memory>

class AppContext;
class DataGrid;
class QHBoxLayout;
class QPushButton;
class RecordNavigator;
class RecordSearch;

namespace testdesk {

class TfmLessons;

// The saved tests, in two roles from one design.
// - bankcraft, "Справочник тестов", over the data module's list of tests: names typed in place under
//   the navigator, the data module's deletion rule, and "Изменить", which opens the test's
//   composition in the editor "Формирование теста - " + its name.
// - testdesk, "Список тестов": "Выбрать" (Enter, double-click) loads the test into the testing
//   context and shows the composition window ready to launch; the list closes with it.
class TfmTaskList : public QDialog {
    Q_OBJECT
  public:
    enum class Role { Editor, Picker };
    // The composition window of testdesk, created or reused.
    using CompositionWindow = std::function<TfmLessons*()>;

    // bankcraft. `afterDelete` says where the cursor goes after a deletion. Throws db::Error.
    TfmTaskList(AppContext& ctx, RowSet& tasks, RowSet::AfterDelete afterDelete, QWidget* parent = nullptr);
    // testdesk. Throws db::Error.
    TfmTaskList(AppContext& ctx, TestContext& tc, CompositionWindow composition, QWidget* parent = nullptr);
    ~TfmTaskList() override;

    Role role() const { return m_role; }
    RowSet& rows() const { return *m_rows; }
    DataGrid* grid() const { return m_grid; }
    RecordNavigator* navigator() const { return m_nav; }
    RecordSearch& search() const { return *m_search; }
    // How the composition windows (and what they open) are shown; modal by default.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }

    void editClicked();
    void selectClicked();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void build();
    QPushButton* addButton(const QString& name, const QString& caption);

    AppContext& m_ctx;
    Role m_role;
    std::unique_ptr<RowSet> m_own;
    RowSet* m_rows = nullptr;
    TestContext* m_tc = nullptr;
    CompositionWindow m_composition;
    DataGrid* m_grid = nullptr;
    RecordNavigator* m_nav = nullptr;
    RecordSearch* m_search = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    QPushButton* m_exit = nullptr;
    ModalRunner m_runner;
};

} // namespace testdesk

#pragma once
#include "protocols/ModalRunner.h"
#include "testdesk/core/CompositionEditor.h"
#include "testdesk/core/TestContext.h"

#include <QDialog>
#include <functional>

class AppContext;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace testdesk {

class CountDelegate;
class TestDates;

// "Формирование теста": a test composed from one training programme, topic by topic, with the number
// of questions to draw from each document or group of documents. Two roles from one design:
// - testdesk, the composition window over the program's testing context: it also takes the testing
//   type, the employee and the dates, and launches the test run;
// - bankcraft, the editor of a saved test: its own choices, and "Сохранить" into TASK and TASKLIST.
// The grids only show and gather input; CompositionEditor decides. Freed when closed; the composition
// stays in the testing context.
class TfmLessons : public QDialog {
    Q_OBJECT
  public:
    enum class Role { Composition, Editor };

    // How the composition window makes the context's choices: each picker is shown modally over the
    // given window and writes what was chosen into the testing context.
    struct Pickers {
        std::function<void(QWidget*)> testType;
        std::function<void(QWidget*)> person;
        std::function<void(QWidget*)> programme;
    };

    // The saved test the editor opens: its code and name, testing type and programme.
    struct SavedTest {
        int TaskCode = 0;
        QString TaskName;
        int TestCode = 0;
        int ProgCode = 0;
        int ProgLevel = 0;
    };

    // testdesk: the composition window. The next-date controls follow the testing type shown (hidden,
    // ShowNextDate = false, while none is chosen); a composition without its programme is dropped, so
    // the totals and grids show the current choices only. One at a time: see instance().
    TfmLessons(AppContext& ctx, TestContext& tc, Pickers pickers, QWidget* parent = nullptr);
    // bankcraft: the editor of a saved test, caption "Формирование теста - " + its name; reads the
    // programme's topics and documents and the test's saved rows. Throws db::Error.
    TfmLessons(AppContext& ctx, const SavedTest& test, QWidget* parent = nullptr);
    ~TfmLessons() override;

    // The open composition window of testdesk, if any.
    static TfmLessons* instance();

    Role role() const { return m_role; }
    // The program's testing context (testdesk) or the editor's own choices (bankcraft).
    TestContext& testContext() { return m_tc; }
    const CompositionEditor& editor() const { return m_editor; }
    // How the pickers of bankcraft, the test run and its protocol viewer are shown; modal by default.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }

    // The buttons' actions.
    void chooseTestType();
    void choosePerson();
    void chooseProgramme();
    void group();
    void ungroup();
    void launch(); // "Тестирование"
    void save();   // "Сохранить"

    // Closes the grid's open cell editor, keeping what was typed, and leaves the current topic: the
    // counts go back into the composition and its groups are renumbered.
    void leaveCurrentTopic();

  public slots:
    void done(int result) override;

  signals:
    // The editor has written the saved test; the test list reads it again.
    void saved();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    QWidget* buildTop();
    QWidget* buildGrids();
    QWidget* buildBottom();
    void firstActivation();

    void showTestingType();
    void showEmployee();
    void rebuildComposition();
    void showComposition();

    void renderTopics();
    void renderDocs();
    void paintMarks();
    void updateCounts();
    void fitDocColumns();
    void topicChanged(int row);
    void countEdited(int row, int column);
    void docPressed(int row, int column);

    bool showModal(const std::function<QDialog*()>& make);

    AppContext& m_ctx;
    Role m_role;
    TestContext m_own; // the editor's choices; unused in testdesk
    TestContext& m_tc;
    CompositionEditor m_editor;
    Pickers m_pickers;
    SavedTest m_test;
    ModalRunner m_runner;
    bool m_activated = false;
    bool m_launched = false;
    bool m_rendering = false;

    QLabel* m_lbTitle = nullptr;
    QLabel* m_lbFio = nullptr;
    QLabel* m_lbFirm = nullptr;
    QLabel* m_lbPost = nullptr;
    QLabel* m_lbProg = nullptr;
    QLabel* m_lbTemaCnt = nullptr;
    QTableWidget* m_dxTema = nullptr;
    QTableWidget* m_sgDoc = nullptr;
    CountDelegate* m_countDelegate = nullptr;
    QLabel* m_lbQuestTemSel = nullptr;
    QLabel* m_lbQuestCnt = nullptr;
    QLabel* m_lbQuestSel = nullptr;
    TestDates* m_dates = nullptr; // testdesk only
};

} // namespace testdesk

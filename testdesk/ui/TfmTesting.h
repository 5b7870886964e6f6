#pragma once
#include "protocols/ModalRunner.h"
#include "testdesk/core/ProtocolWriter.h"
#include "testdesk/core/RandomSource.h"
#include "testdesk/core/RunJournal.h"
#include "testdesk/core/TestContext.h"
#include "testdesk/core/TestRun.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <memory>

class AppContext;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace testdesk {

// "Тестирование": one test run for one employee. On its first activation it draws the questions
// (from the composition, or from the question card when TestContext.CardMode) and starts the
// one-second clock; the employee pages through the questions and chooses options by mouse or
// keyboard: the answer list has the focus, Up and Down move in it, Space or an option's number
// toggles the option, PgDown and PgUp (Ctrl+Right, Ctrl+Left) page, F2 toggles "Пометка". The gauge
// counts the remaining time down and turns red in the last minute. The run ends with "Конец
// тестирования" or when the time is up (a short notice says so): the answers are scored, the protocol
// is written whole or not at all, and the protocol viewer shows it in short mode; then the window
// closes and the employee of the testing context is cleared, so the next test needs its examinee
// chosen. Closing before the end abandons the run without a protocol, after a question.
//
// From the draw on, the run is mirrored in its journal on every change (answers, marks, the
// question on screen, every second of the clock). A write that fails keeps the window with every
// answer: ending again writes again, and "Записать позже" closes the window and leaves the run in its
// journal to be recorded from the list of unrecorded runs. A run cut short by a crash is opened again
// from its journal and goes on with the time it had left. Modal, freed when closed.
class TfmTesting : public QDialog {
    Q_OBJECT
  public:
    // Finished: the protocol is written and its viewer was closed, the run was left for later, or
    // there was nothing to run. Ending: the clock has stopped and the protocol is not written yet.
    enum class State { NotStarted, Running, Ending, Finished };

    // A new run over the testing context `tc`. `testDate` and `nextDate` are the launching window's
    // dtDate and dtNextDate, recorded in the protocol.
    TfmTesting(AppContext& ctx, TestContext& tc, const QDateTime& testDate, const QDate& nextDate,
               QWidget* parent = nullptr);
    // Goes on with a run cut short: its questions, answers and marks, the question that was on
    // screen and the time it had left. `tc` is the program's testing context.
    TfmTesting(AppContext& ctx, TestContext& tc, std::unique_ptr<RunJournal> journal, QWidget* parent = nullptr);
    ~TfmTesting() override;

    // How the protocol viewer is shown; modal by default.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }
    // The generator of the draw, replaced before the first activation; the system's by default.
    void setRandomSource(std::unique_ptr<RandomSource> random);
    // With a manual clock the one-second timer is not started and the caller calls tick().
    void setManualClock(bool manual) { m_manualClock = manual; }
    // How long the notice that the time is up stays; three seconds by default.
    void setTimeUpNotice(int milliseconds) { m_timeUpNoticeMs = milliseconds; }
    // What the protocol writer does at its stages (tests make the database fail there).
    void setWriterHook(ProtocolWriter::StageHook hook) { m_writerHook = std::move(hook); }

    State state() const { return m_state; }
    const QuestList& questions() const { return m_run.quests; }
    const RunRecord& run() const { return m_run; }
    int currentIndex() const { return m_current; }
    // Seconds counted by the clock (the gauge's position).
    int elapsedSeconds() const { return m_run.elapsedSeconds; }
    // The protocol written at the end; 0 until then.
    int protocolCode() const { return m_protCode; }
    // The folder of the run's journal; empty when the run has none.
    QString journalFolder() const;

  public slots:
    // The draw (or, for a run cut short, its restoring); the first activation calls it, later calls
    // do nothing.
    void start();
    // One second of the clock: the gauge advances until it is full; the tick after that ends the test
    // without a question.
    void tick();
    // "Конец тестирования".
    void endTest();
    // "Записать позже": after a failed write, the run stays in its journal and the window closes.
    void writeLater();
    // A mouse press on option row `row` of the grid, or its key.
    void toggleOption(int row);
    // "Рисунок".
    void showPicture();
    void showFirst();
    void showPrevious();
    void showNext();
    void showLast();
    // Every way of closing comes here; a run that is neither finished nor abandoned asks first.
    void done(int result) override;

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildHeader(QWidget* panel);
    void buildAnswers(QWidget* panel);
    void buildBottom(QWidget* panel);
    bool draw();
    void startClock();
    void showQuestion(int index);
    void fillAnswers();
    void paintAnswers();
    void fitAnswerColumns();
    void showRemaining();
    bool pagingKey(const QKeyEvent* event);
    void markToggled(bool marked);
    bool askUser(const QString& text);
    bool mayClose();
    void writeProtocol();
    void saveJournal();
    void dropJournal();
    void clearEmployee();
    void closePicture();

    AppContext& m_ctx;
    TestContext& m_tc;
    ModalRunner m_runner;
    std::unique_ptr<RandomSource> m_random;
    ProtocolWriter::StageHook m_writerHook;
    bool m_manualClock = false;
    int m_timeUpNoticeMs = 3000;

    State m_state = State::NotStarted;
    RunRecord m_run;
    std::unique_ptr<RunJournal> m_journal;
    bool m_resumed = false;
    bool m_journalFailed = false; // the journal could not be written; said once
    int m_current = -1;
    int m_protCode = 0;
    bool m_asking = false;    // a question to the user is open
    bool m_timeUp = false;    // the time ran out while it was open
    bool m_timeRanOut = false; // the clock ended the test
    bool m_abandoned = false; // the abandon question was answered Yes

    QTimer* m_timer = nullptr;
    QLabel* m_lbQuestNum = nullptr;
    QLabel* m_lbQuestCnt = nullptr;
    QLabel* m_lbDoc = nullptr;
    QLabel* m_stCode = nullptr;
    QPushButton* m_bPicture = nullptr;
    QCheckBox* m_cbPict = nullptr;
    QPlainTextEdit* m_mQuest = nullptr;
    QLabel* m_stAnsCnt = nullptr;
    QCheckBox* m_cbLabel = nullptr;
    QPushButton* m_bFirst = nullptr;
    QPushButton* m_bPrev = nullptr;
    QPushButton* m_bNext = nullptr;
    QPushButton* m_bLast = nullptr;
    QTableWidget* m_sgAns = nullptr;
    QProgressBar* m_pbTime = nullptr;
    QLabel* m_lbTime = nullptr;
    QPushButton* m_bWriteLater = nullptr;
};

} // namespace testdesk

#pragma once
#include "protocols/ModalRunner.h"
#include "testdesk/core/RandomSource.h"
#include "testdesk/core/TestContext.h"
#include "testdesk/core/TestRun.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <memory>

class AppContext;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace testdesk {

// "Тестирование": one test run for one employee. On its first activation it draws the questions
// (from the composition, or from the question card when TestContext.CardMode) and starts the
// one-second clock; the employee pages through the questions and marks options by clicking them.
// The run ends with "Конец тестирования" or when the time is up: the answers are scored, the
// protocol is written whole or not at all, and the protocol viewer shows it in short mode; then the
// window closes. A failed write is reported and keeps the window with every answer, so ending again
// writes again. Closing before the end abandons the run without a protocol, after a question.
// Modal, freed when closed.
class TfmTesting : public QDialog {
    Q_OBJECT
  public:
    // Finished: the protocol is written and its viewer was closed, or there was nothing to run.
    // Ending: the clock has stopped and the protocol is not written yet (a write failed).
    enum class State { NotStarted, Running, Ending, Finished };

    // `testDate` and `nextDate` are the launching window's dtDate and dtNextDate, recorded in the
    // protocol.
    TfmTesting(AppContext& ctx, TestContext& tc, const QDateTime& testDate, const QDate& nextDate,
               QWidget* parent = nullptr);
    ~TfmTesting() override;

    // How the protocol viewer is shown; modal by default.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }
    // The generator of the draw, replaced before the first activation; the system's by default.
    void setRandomSource(std::unique_ptr<RandomSource> random);
    // With a manual clock the one-second timer is not started and the caller calls tick().
    void setManualClock(bool manual) { m_manualClock = manual; }

    State state() const { return m_state; }
    const QuestList& questions() const { return m_quests; }
    int currentIndex() const { return m_current; }
    // Seconds counted by the clock (the gauge's position).
    int elapsedSeconds() const { return m_elapsed; }
    // The protocol written at the end; 0 until then.
    int protocolCode() const { return m_protCode; }

  public slots:
    // The draw; the first activation calls it, later calls do nothing.
    void start();
    // One second of the clock: the gauge advances until it is full; the tick after that ends the test
    // without a question.
    void tick();
    // "Конец тестирования".
    void endTest();
    // A mouse press on option row `row` of the grid.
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

  private:
    void buildHeader(QWidget* panel);
    void buildAnswers(QWidget* panel);
    void buildBottom(QWidget* panel);
    bool draw();
    void showQuestion(int index);
    void fillAnswers();
    void paintAnswers();
    void fitAnswerColumns();
    bool askUser(const QString& text);
    bool mayClose();
    void writeProtocol();
    void closePicture();

    AppContext& m_ctx;
    TestContext& m_tc;
    QDateTime m_testDate;
    QDate m_nextDate;
    ModalRunner m_runner;
    std::unique_ptr<RandomSource> m_random;
    bool m_manualClock = false;

    State m_state = State::NotStarted;
    QuestList m_quests;
    int m_current = -1;
    int m_elapsed = 0;
    int m_limit = 0;
    int m_protCode = 0;
    bool m_asking = false;    // a question to the user is open
    bool m_timeUp = false;    // the time ran out while it was open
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
};

} // namespace testdesk

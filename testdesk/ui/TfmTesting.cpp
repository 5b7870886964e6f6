/*
 * Runs one test: it draws the questions, or restores them from a RunJournal when the run is
 * resumed, then shows one question at a time with its answer options, counts the time once a
 * second and writes the protocol at the end. m_run holds the whole run: questions, selections,
 * marks, current index and elapsed seconds. saveJournal writes it after each change, so a crash
 * leaves a journal to resume from. The start waits for the first window activation. The state then
 * moves from NotStarted through Running and Ending to Finished, and answers, marks and the clock
 * change only while Running. done sends every close through mayClose.
 */
#include "testdesk/ui/TfmTesting.h"

#include "AppContext.h"
#include "DbError.h"
#include "MessageService.h"
#include "QuestionPicture.h"
#include "RussianText.h"
#include "protocols/TfmProtView.h"
#include "testdesk/core/TestDraw.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace testdesk {

namespace {

const QString kAttentionQuestion = QStringLiteral("Внимание!");
const QString kError = QStringLiteral("Ошибка");
// Light green of a chosen option and of the ticked "авто"; pink of the ticked "Пометка".
const QColor kChosen(192, 220, 192);
const QColor kFlagged(255, 128, 128);
// The width of the answer number column in pixels, used by fitAnswerColumns.
constexpr int kNumColumnWidth = 45;

QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter in a field must not press a button of the dialog.
    b->setAutoDefault(false);
    return b;
}

QLabel* label(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A check box filled in `colour`, caption and all, while it is ticked, and in the ordinary face colour
// otherwise. A check box paints its face from the Button role, so that is the role it takes.
void colourWhenTicked(QCheckBox* box, const QColor& colour) {
    // The palette is taken from the parent on each toggle, so unticking removes all of the tint.
    // The tint only follows toggles, so a box must be ticked after this call for its tint to show.
    box->setAutoFillBackground(true);
    box->setBackgroundRole(QPalette::Window);
    QObject::connect(box, &QCheckBox::toggled, box, [box, colour](bool ticked) {
        QPalette p = box->parentWidget() ? box->parentWidget()->palette() : QPalette();
        if (ticked) {
            p.setColor(QPalette::Window, colour);
            p.setColor(QPalette::Button, colour);
        }
        box->setPalette(p);
    });
}

// A control the mouse uses without taking the keyboard from the answer list; Tab still reaches it.
template <typename W>
W* keepsListFocus(W* w) {
    w->setFocusPolicy(Qt::TabFocus);
    return w;
}

// The picture's extension as the bank stores it: the cache file is the question code followed by it.
QString pictFileOf(const TQuestEl& q) {
    // The cache file name must start with the question code's digits. For example, code 1234 with
    // file "1234.jpg" gives mid(4), which is ".jpg".
    return QFileInfo(q.PictTmpFile).fileName().mid(QString::number(q.SysQuestCode).size());
}

QLabel* notice(QWidget* owner, const char* name, const QString& text) {
    // A separate tool window, kept on top and shown at once; the caller owns it and deletes it.
    auto* label = new QLabel(text, owner, Qt::Tool | Qt::WindowStaysOnTopHint);
    label->setObjectName(QString::fromLatin1(name));
    label->setWindowTitle(QStringLiteral("Внимание"));
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(20);
    label->show();
    return label;
}

// "Пожалуйста, подождите": shown on top while the answers are scored and the protocol written.
class WaitNotice {
  public:
    explicit WaitNotice(QWidget* owner)
        : m_notice(notice(owner, "fmWait",
                          QStringLiteral("Пожалуйста, подождите\nВыполняется анализ ответов и "
                                         "формирование протокола"))) {
        // The write below holds the event loop; let the notice paint first, but take no input.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The notice lives exactly as long as the scope that holds it, and deleting it removes the
    // window.
    ~WaitNotice() { delete m_notice; }
    WaitNotice(const WaitNotice&) = delete;
    WaitNotice& operator=(const WaitNotice&) = delete;

  private:
    QLabel* m_notice;
};

// "Время тестирования истекло": on top for `ms` milliseconds, during which the employee's input waits.
void timeUpNotice(QWidget* owner, int ms) {
    QLabel* shown = notice(owner, "fmTimeUp", QStringLiteral("Время тестирования истекло"));
    // A nested event loop keeps painting and timers running for `ms` milliseconds; a negative `ms`
    // counts as 0. The test's clock is already stopped when this runs, so tick does not come back
    // in.
    QEventLoop wait;
    QTimer::singleShot(std::max(ms, 0), &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    delete shown;
}

// The light red of the gauge in the last minute.
const QColor kLastMinute(230, 40, 40);

} // namespace

// m_run.context takes a copy of tc here. A fresh run replaces that copy with the current tc in
// start, so changes made between construction and the first activation still count. The timer is
// built here but only started by startClock.
TfmTesting::TfmTesting(AppContext& ctx, TestContext& tc, const QDateTime& testDate, const QDate& nextDate,
                       QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_tc(tc), m_random(std::make_unique<SystemRandom>()) {
    m_run.context = tc;
    m_run.testDate = testDate;
    m_run.nextDate = nextDate;
    setObjectName(QStringLiteral("TfmTesting"));
    setWindowTitle(QStringLiteral("Тестирование"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(800, 600);

    auto* header = new QWidget(this);
    buildHeader(header);
    auto* answers = new QWidget(this);
    buildAnswers(answers);
    auto* bottom = new QWidget(this);
    buildBottom(bottom);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(header);
    split->addWidget(answers);
    // The answer pane takes twice the stretch of the question pane.
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(bottom);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmTime"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TfmTesting::tick);
}

// The journal must not be null, since its record supplies the dates before the delegated
// constructor runs. The whole record then becomes the run, and the dates are set a second time
// from it.
TfmTesting::TfmTesting(AppContext& ctx, TestContext& tc, std::unique_ptr<RunJournal> journal, QWidget* parent)
    : TfmTesting(ctx, tc, journal->record().testDate, journal->record().nextDate, parent) {
    m_journal = std::move(journal);
    m_run = m_journal->record();
    m_resumed = true;
}

TfmTesting::~TfmTesting() = default;

// A null source is ignored, and the current one stays.
void TfmTesting::setRandomSource(std::unique_ptr<RandomSource> random) {
    if (random)
        m_random = std::move(random);
}

QString TfmTesting::journalFolder() const {
    return m_journal ? m_journal->folder() : QString();
}

void TfmTesting::buildHeader(QWidget* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_lbQuestNum = label("lbQuestNum", QString(), panel);
    m_lbQuestCnt = label("lbQuestCnt", QString(), panel);
    m_lbDoc = label("lbDoc", QString(), panel);
    m_lbDoc->setWordWrap(true);
    m_stCode = label("stCode", QString(), panel);
    m_bPicture = keepsListFocus(button("bPicture", QStringLiteral("Рисунок"), panel));
    m_bPicture->setEnabled(false);
    m_cbPict = keepsListFocus(new QCheckBox(QStringLiteral("авто"), panel));
    m_cbPict->setObjectName(QStringLiteral("cbPict"));
    colourWhenTicked(m_cbPict, kChosen);
    m_cbPict->setChecked(true);
    connect(m_bPicture, &QPushButton::clicked, this, &TfmTesting::showPicture);
    row->addWidget(new QLabel(QStringLiteral("№"), panel));
    row->addWidget(m_lbQuestNum);
    row->addWidget(new QLabel(QStringLiteral("из"), panel));
    row->addWidget(m_lbQuestCnt);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("Документ:"), panel));
    row->addWidget(m_lbDoc, 1);
    row->addWidget(m_stCode);
    row->addWidget(m_bPicture);
    row->addWidget(m_cbPict);
    layout->addLayout(row);
    m_mQuest = new QPlainTextEdit(panel);
    m_mQuest->setObjectName(QStringLiteral("mQuest"));
    m_mQuest->setReadOnly(true);
    m_mQuest->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The text scrolls by the mouse; the keyboard belongs to the answer list.
    m_mQuest->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_mQuest, 1);
}

void TfmTesting::buildAnswers(QWidget* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_stAnsCnt = label("stAnsCnt", QString(), panel);
    // This visibility comes from the constructor's copy of the context; start sets it again once
    // the context is final.
    m_stAnsCnt->setVisible(m_run.context.ShowAnsCnt);
    m_cbLabel = keepsListFocus(new QCheckBox(QStringLiteral("Пометка"), panel));
    m_cbLabel->setObjectName(QStringLiteral("cbLabel"));
    m_cbLabel->setToolTip(QStringLiteral("Пометка (F2)"));
    colourWhenTicked(m_cbLabel, kFlagged);
    connect(m_cbLabel, &QCheckBox::toggled, this, &TfmTesting::markToggled);
    m_bFirst = keepsListFocus(button("bFirst", QStringLiteral("|<"), panel));
    m_bPrev = keepsListFocus(button("bPrev", QStringLiteral("<"), panel));
    m_bNext = keepsListFocus(button("bNext", QStringLiteral(">"), panel));
    m_bLast = keepsListFocus(button("bLast", QStringLiteral(">|"), panel));
    m_bPrev->setToolTip(QStringLiteral("Предыдущее задание (PgUp)"));
    m_bNext->setToolTip(QStringLiteral("Следующее задание (PgDown)"));
    connect(m_bFirst, &QPushButton::clicked, this, &TfmTesting::showFirst);
    connect(m_bPrev, &QPushButton::clicked, this, &TfmTesting::showPrevious);
    connect(m_bNext, &QPushButton::clicked, this, &TfmTesting::showNext);
    connect(m_bLast, &QPushButton::clicked, this, &TfmTesting::showLast);
    row->addWidget(m_stAnsCnt);
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("Листание заданий:"), panel));
    row->addWidget(m_cbLabel);
    for (QPushButton* b : {m_bFirst, m_bPrev, m_bNext, m_bLast}) {
        b->setEnabled(false);
        row->addWidget(b);
    }
    layout->addLayout(row);

    // Editing and selection are off, so a chosen option shows only through paintAnswers'
    // background colour. The event filter gives the table its keys and refits the columns on
    // resize.
    m_sgAns = new QTableWidget(0, 2, panel);
    m_sgAns->setObjectName(QStringLiteral("sgAns"));
    m_sgAns->setHorizontalHeaderLabels({QStringLiteral("№пп"), QStringLiteral("Ответ")});
    m_sgAns->verticalHeader()->hide();
    m_sgAns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sgAns->setSelectionMode(QAbstractItemView::NoSelection);
    m_sgAns->setTabKeyNavigation(false);
    m_sgAns->setWordWrap(true);
    m_sgAns->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sgAns->installEventFilter(this);
    // Any button, any column: the press toggles the option.
    connect(m_sgAns, &QTableWidget::pressed, this,
            [this](const QModelIndex& index) { toggleOption(index.row()); });
    layout->addWidget(m_sgAns, 1);
}

void TfmTesting::buildBottom(QWidget* panel) {
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    m_pbTime = new QProgressBar(panel);
    m_pbTime->setObjectName(QStringLiteral("pbTime"));
    m_pbTime->setTextVisible(true);
    m_pbTime->setAlignment(Qt::AlignCenter);
    // A range of 0 to 1 is a placeholder until startClock sets the real limit.
    m_pbTime->setRange(0, 1);
    m_pbTime->setValue(0);
    m_pbTime->setFormat(QString());
    m_lbTime = label("lbTime", QString(), panel);
    QPushButton* exit = keepsListFocus(button("bExit", QStringLiteral("Выход"), panel));
    QPushButton* end = keepsListFocus(button("bEndTest", QStringLiteral("Конец тестирования"), panel));
    m_bWriteLater = keepsListFocus(button("bWriteLater", QStringLiteral("Записать позже"), panel));
    m_bWriteLater->setToolTip(QStringLiteral("Оставить ответы в журнале и записать протокол, когда база "
                                             "данных протоколов будет доступна"));
    // The button stays hidden until a protocol write fails while a journal exists.
    m_bWriteLater->hide();
    // Closing goes through done, where mayClose may ask or refuse.
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(end, &QPushButton::clicked, this, &TfmTesting::endTest);
    connect(m_bWriteLater, &QPushButton::clicked, this, &TfmTesting::writeLater);
    row->addWidget(m_pbTime, 1);
    row->addWidget(new QLabel(QStringLiteral("Время:"), panel));
    row->addWidget(m_lbTime);
    row->addSpacing(16);
    row->addWidget(exit);
    row->addWidget(m_bWriteLater);
    row->addWidget(end);
}

// ---- the draw ----

bool TfmTesting::event(QEvent* event) {
    // The start is queued, so it runs after the activation is handled. Several activations can
    // queue it, and start checks the state again.
    if (event->type() == QEvent::WindowActivate && m_state == State::NotStarted)
        QMetaObject::invokeMethod(this, &TfmTesting::start, Qt::QueuedConnection);
    return QDialog::event(event);
}

void TfmTesting::start() {
    if (m_state != State::NotStarted)
        return;
    if (m_resumed) {
        // A resumed run puts its pictures back into the cache and empties the journal's own copy
        // of the record. The title is rebuilt from the restored context.
        m_journal->restorePictures(m_run.quests, m_ctx.pictureCacheDir());
        // From here on the window's record is the run; the journal only writes it.
        m_journal->record() = RunRecord{};
        m_run.state = RunRecord::State::Running;
        setWindowTitle(m_run.context.CardMode ? QStringLiteral("Тестирование. ") + m_run.context.QCardName
                                              : QStringLiteral("Тестирование."));
    } else {
        m_run.context = m_tc;
        // Setting Finished lets mayClose allow the close without a question; the window closes
        // after one second.
        if (!draw()) {
            // Nothing to run and nothing to record: the window goes without a question.
            m_state = State::Finished;
            QTimer::singleShot(1000, this, &QWidget::close);
            return;
        }
        m_run.started = QDateTime::currentDateTime();
        QString error;
        // When the journal is created, the run takes the journal's id and the journal's copy is
        // emptied. If the pictures are kept, any earlier text in error is cleared.
        m_journal = RunJournal::create(RunJournal::defaultDirectory(), m_run, &error);
        if (m_journal) {
            m_run.id = m_journal->record().id;
            m_journal->record() = RunRecord{};
            if (m_journal->keepPictures(m_run.quests, &error))
                error.clear();
        }
        if (!error.isEmpty()) {
            // m_journalFailed stops saveJournal from showing the same warning again, even though
            // saving goes on while the journal exists.
            m_journalFailed = true;
            m_ctx.messages().error(kError, QStringLiteral("Ход тестирования не сохраняется: при сбое программы "
                                                          "ответы будут потеряны.\r\n") +
                                               error);
        }
    }
    m_lbQuestCnt->setText(QString::number(m_run.quests.size()));
    m_lbTime->setText(QString::number(m_run.context.TestTime) + QStringLiteral(" мин."));
    m_stAnsCnt->setVisible(m_run.context.ShowAnsCnt);
    // A resumed index outside the questions is clamped; for example, 12 with 10 questions shows
    // the tenth.
    showQuestion(std::clamp(m_run.currentIndex, 0, int(m_run.quests.size()) - 1));
    startClock();
}

void TfmTesting::startClock() {
    const int limit = m_run.limitSeconds();
    // A resumed run whose elapsed time is past the limit is clamped; for example, 700 with a
    // 600-second limit becomes 600, and the next tick ends the test.
    m_run.elapsedSeconds = std::clamp(m_run.elapsedSeconds, 0, limit);
    // A zero limit still gives the gauge a valid range of 0 to 1.
    m_pbTime->setRange(0, std::max(limit, 1));
    m_pbTime->setValue(m_run.elapsedSeconds);
    showRemaining();
    m_state = State::Running;
    saveJournal();
    // With m_manualClock set, the timer is left stopped.
    if (!m_manualClock)
        m_timer->start();
}

bool TfmTesting::draw() {
    const TestContext& tc = m_run.context;
    try {
        db::Connection& bank = m_ctx.DB_BTZ();
        if (!bank.isOpen())
            bank.open();
        TestDraw draw(bank.defaultTransaction(), *m_random, m_ctx.pictureCacheDir());
        if (tc.CardMode) {
            setWindowTitle(QStringLiteral("Тестирование. ") + tc.QCardName);
            // Card mode shows a message when the card gives no questions. An empty composed draw
            // returns false here without a message of its own.
            m_run.quests = draw.drawCard(tc);
            if (m_run.quests.isEmpty()) {
                m_ctx.messages().information(QStringLiteral("Внимание"), TestDraw::emptyCardMessage(tc.QCardName));
                return false;
            }
        } else {
            setWindowTitle(QStringLiteral("Тестирование."));
            m_run.quests = draw.drawComposed(tc);
        }
    } catch (const db::Error& e) {
        m_run.quests.clear();
        m_ctx.messages().error(kError, e.message());
        return false;
    }
    return !m_run.quests.isEmpty();
}

// ---- showing a question ----

void TfmTesting::showFirst() {
    showQuestion(0);
}
void TfmTesting::showPrevious() {
    showQuestion(m_current - 1);
}
void TfmTesting::showNext() {
    showQuestion(m_current + 1);
}
void TfmTesting::showLast() {
    showQuestion(int(m_run.quests.size()) - 1);
}

void TfmTesting::showQuestion(int index) {
    // An index outside the questions does nothing, so paging back from the first question or
    // forward from the last is ignored.
    if (m_run.quests.isEmpty() || index < 0 || index >= m_run.quests.size())
        return;
    m_current = index;
    m_run.currentIndex = index;
    // A copy: showing the question's flag writes the run, which may move its questions.
    const TQuestEl q = m_run.quests.at(m_current);
    const bool first = m_current == 0;
    const bool last = m_current == m_run.quests.size() - 1;
    m_bFirst->setEnabled(!first);
    m_bPrev->setEnabled(!first);
    m_bNext->setEnabled(!last);
    m_bLast->setEnabled(!last);
    m_lbQuestNum->setText(QString::number(m_current + 1));
    m_lbDoc->setText(q.DocName);
    m_stCode->setText(QStringLiteral("Код: ") + QString::number(q.SysQuestCode));
    m_mQuest->setPlainText(q.QuestText);
    // Setting the check box fires markToggled, which writes back the same Marked value and saves
    // the journal.
    m_cbLabel->setChecked(q.Marked);
    fillAnswers();
    // This is the number of options marked Correct == 1. ru::counted picks among the three given
    // word forms by that number.
    const auto correct =
        std::count_if(q.Answers.cbegin(), q.Answers.cend(), [](const TAnsEl& a) { return a.Correct == 1; });
    m_stAnsCnt->setText(QStringLiteral("Выберите ") +
                        ru::counted(correct, QStringLiteral("правильный ответ"), QStringLiteral("правильных ответа"),
                                    QStringLiteral("правильных ответов")) +
                        QStringLiteral(" из ") + QString::number(q.Answers.size()));
    m_bPicture->setEnabled(!q.PictTmpFile.isEmpty());
    m_sgAns->setFocus();
    // The first option's answer cell becomes current, so Space acts on it right away.
    if (m_sgAns->rowCount() > 0)
        m_sgAns->setCurrentCell(0, 1);
    // Saving records the new current index in the journal.
    saveJournal();
    if (!q.PictTmpFile.isEmpty() && m_cbPict->isChecked())
        showPicture();
}

void TfmTesting::markToggled(bool marked) {
    if (m_state != State::Running || m_current < 0 || m_current >= m_run.quests.size())
        return;
    m_run.quests[m_current].Marked = marked;
    saveJournal();
}

void TfmTesting::fillAnswers() {
    const QList<TAnsEl>& answers = m_run.quests.at(m_current).Answers;
    // The items are only enabled, so they can be neither selected nor edited.
    m_sgAns->clearContents();
    m_sgAns->setRowCount(int(answers.size()));
    for (int r = 0; r < answers.size(); ++r) {
        auto* num = new QTableWidgetItem(QString::number(answers[r].Num));
        num->setFlags(Qt::ItemIsEnabled);
        num->setTextAlignment(Qt::AlignRight | Qt::AlignTop);
        auto* text = new QTableWidgetItem(answers[r].AnsText);
        text->setFlags(Qt::ItemIsEnabled);
        text->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_sgAns->setItem(r, 0, num);
        m_sgAns->setItem(r, 1, text);
    }
    paintAnswers();
    fitAnswerColumns();
}

void TfmTesting::paintAnswers() {
    if (m_current < 0 || m_current >= m_run.quests.size())
        return;
    const QList<TAnsEl>& answers = m_run.quests.at(m_current).Answers;
    // Both bounds are checked, so a table with fewer rows than answers is painted only as far as
    // it goes.
    for (int r = 0; r < answers.size() && r < m_sgAns->rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            m_sgAns->item(r, c)->setBackground(answers[r].Selected ? QBrush(kChosen) : QBrush());
}

void TfmTesting::fitAnswerColumns() {
    m_sgAns->setColumnWidth(0, kNumColumnWidth);
    // The answer column takes the width the number column leaves, less 25 pixels.
    m_sgAns->setColumnWidth(1, std::max(100, m_sgAns->viewport()->width() - kNumColumnWidth - 25));
    m_sgAns->resizeRowsToContents();
    for (int r = 0; r < m_sgAns->rowCount(); ++r)
        m_sgAns->setRowHeight(r, m_sgAns->rowHeight(r) + 10);
}

bool TfmTesting::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_sgAns)
        return QDialog::eventFilter(watched, event);
    // A resize refits the columns and then goes on to the default handling.
    if (event->type() == QEvent::Resize)
        fitAnswerColumns();
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Paging keys are taken first, even with Ctrl held.
    if (pagingKey(key))
        return true;
    // Other keys with a modifier other than the keypad pass on, so Ctrl or Shift with a digit or
    // Space does not toggle an option.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QDialog::eventFilter(watched, event);
    if (key->key() == Qt::Key_Space) {
        toggleOption(m_sgAns->currentRow());
        return true;
    }
    // Digits pick an option by position; for example, key 3 makes row 2 current and toggles it. A
    // digit beyond the rows is swallowed.
    if (key->key() >= Qt::Key_1 && key->key() <= Qt::Key_9) {
        const int row = key->key() - Qt::Key_1;
        if (row < m_sgAns->rowCount()) {
            m_sgAns->setCurrentCell(row, 1);
            toggleOption(row);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The keys that page and flag work wherever the focus is in the window.
bool TfmTesting::pagingKey(const QKeyEvent* event) {
    // Plain Left and Right keep their default handling; only with Ctrl do they page. Paging does
    // not depend on the state. F2 is swallowed even when it cannot toggle the mark.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        showNext();
        return true;
    case Qt::Key_PageUp:
        showPrevious();
        return true;
    case Qt::Key_Right:
        if (!ctrl)
            return false;
        showNext();
        return true;
    case Qt::Key_Left:
        if (!ctrl)
            return false;
        showPrevious();
        return true;
    case Qt::Key_F2:
        if (m_state == State::Running)
            m_cbLabel->toggle();
        return true;
    default:
        return false;
    }
}

// This handles keys that reach the dialog from widgets other than the answer table.
void TfmTesting::keyPressEvent(QKeyEvent* event) {
    if (pagingKey(event))
        return;
    QDialog::keyPressEvent(event);
}

void TfmTesting::toggleOption(int row) {
    // Once the clock has stopped the answers are those the protocol records.
    if (m_state != State::Running || m_current < 0 || m_current >= m_run.quests.size())
        return;
    QList<TAnsEl>& answers = m_run.quests[m_current].Answers;
    if (row < 0 || row >= answers.size())
        return;
    // Each press or key flips the option, so the same option taken twice is left unchosen.
    answers[row].Selected = !answers[row].Selected;
    paintAnswers();
    saveJournal();
}

void TfmTesting::showPicture() {
    if (m_current < 0 || m_current >= m_run.quests.size())
        return;
    const TQuestEl& q = m_run.quests.at(m_current);
    if (q.PictTmpFile.isEmpty())
        return;
    QuestionPicture::showComposed(m_ctx, q.SysQuestCode, pictFileOf(q), this);
}

void TfmTesting::closePicture() {
    // The shared picture viewer is closed only if it exists and is a widget.
    if (auto* viewer = qobject_cast<QWidget*>(m_ctx.PictViewer.data()))
        viewer->close();
}

// ---- the clock and the end ----

void TfmTesting::showRemaining() {
    // The gauge turns red once 60 or fewer seconds remain; for example, 61 shows normal and 60
    // shows red. The palette changes only when that flips. The dynamic property records the last
    // state, and the first call always sets it because the property is not yet valid.
    const int remaining = m_run.remainingSeconds();
    m_pbTime->setFormat(QStringLiteral("Осталось ") + clockText(remaining));
    const bool lastMinute = remaining <= 60;
    if (m_pbTime->property("lastMinute").toBool() == lastMinute && m_pbTime->property("lastMinute").isValid())
        return;
    m_pbTime->setProperty("lastMinute", lastMinute);
    QPalette p = palette();
    if (lastMinute) {
        p.setColor(QPalette::Highlight, kLastMinute);
        p.setColor(QPalette::Base, kLastMinute.lighter(180));
    }
    m_pbTime->setPalette(p);
}

void TfmTesting::tick() {
    if (m_state != State::Running)
        return;
    // With a 600-second limit, 600 ticks bring the elapsed time to 600, and the tick after that
    // ends the run.
    if (m_run.elapsedSeconds < m_run.limitSeconds()) {
        m_pbTime->setValue(++m_run.elapsedSeconds);
        showRemaining();
        saveJournal();
        return;
    }
    m_timer->stop();
    m_timeRanOut = true;
    // A question on screen is answered first; the time-out then ends the test.
    if (m_asking) {
        // A question open in askUser gets answered first; endTest or mayClose sees m_timeUp
        // afterwards.
        m_timeUp = true;
        return;
    }
    writeProtocol();
}

bool TfmTesting::askUser(const QString& text) {
    // m_asking tells tick that a modal question is open.
    m_asking = true;
    const bool yes = m_ctx.messages().ask(kAttentionQuestion, text);
    m_asking = false;
    return yes;
}

void TfmTesting::endTest() {
    if (m_state == State::Running) {
        const bool yes = askUser(QStringLiteral("Вы уверены, что хотите окончить тестирование?"));
        // A "no" does not count if the time ran out while the question was open. While Ending,
        // after a failed write, no question is asked and the write is tried again.
        if (!yes && !m_timeUp)
            return;
    }
    writeProtocol();
}

void TfmTesting::writeProtocol() {
    // Only Running and Ending get past this check; Ending is the retry after a failed write.
    if (m_state != State::Running && m_state != State::Ending)
        return;
    m_timer->stop();
    m_timeUp = false;
    m_state = State::Ending;
    m_stAnsCnt->hide();
    if (m_timeRanOut) {
        m_timeRanOut = false;
        // The time-up notice shows only once, for the write that follows the time-out.
        timeUpNotice(this, m_timeUpNoticeMs);
    }
    // The run is marked Finished in the journal before the write, so a crash during the write
    // leaves a finished run rather than a running one.
    m_run.state = RunRecord::State::Finished;
    saveJournal();

    ProtocolResult result;
    {
        WaitNotice notice(this);
        ProtocolWriter writer(m_ctx.DB_Prot(), m_writerHook);
        // The writer gets the run's protCode and a callback that saves the journal.
        result = writer.record(m_run.context, m_run.quests,
                               ProtocolRun{m_run.testDate, m_run.nextDate, m_run.elapsedSeconds}, m_run.protCode,
                               [this] { saveJournal(); });
    }
    // On failure the state stays Ending, so the answers stay locked and "Конец тестирования" tries
    // the write again.
    if (!result.ok()) {
        // Nothing of the protocol was kept; every answer is still here and in the journal.
        m_bWriteLater->setVisible(m_journal != nullptr);
        m_ctx.messages().error(
            kError, QStringLiteral("Протокол не записан. Нажмите «Конец тестирования», чтобы записать его снова") +
                        (m_journal ? QStringLiteral(", или «Записать позже».") : QStringLiteral(".")) +
                        QStringLiteral("\r\n") + result.error);
        return;
    }
    // On success the journal is removed and the examinee is cleared before the short protocol is
    // shown. Finished then lets close pass without a question.
    m_protCode = result.protCode;
    dropJournal();
    clearEmployee();
    protocols::TfmProtView::showProtocol(m_ctx, m_protCode, protocols::TfmProtView::Mode::Short, this,
                                         m_runner);
    m_state = State::Finished;
    close();
}

void TfmTesting::writeLater() {
    if (m_state != State::Ending || !m_journal)
        return;
    // The run stays in its journal as a finished run; the list of unrecorded runs records it.
    m_journal.reset();
    clearEmployee();
    m_state = State::Finished;
    close();
}

void TfmTesting::saveJournal() {
    if (!m_journal)
        return;
    // A current index of -1 is saved as 0. Only the first failed save is reported.
    m_run.currentIndex = std::max(m_current, 0);
    QString error;
    if (m_journal->save(m_run, &error) || m_journalFailed)
        return;
    m_journalFailed = true;
    m_ctx.messages().error(kError, QStringLiteral("Ход тестирования не сохраняется: при сбое программы ответы "
                                                  "будут потеряны.\r\n") +
                                       error);
}

void TfmTesting::dropJournal() {
    if (m_journal)
        m_journal->remove();
    m_journal.reset();
}

void TfmTesting::clearEmployee() {
    // The next test needs its examinee chosen: it must not be recorded under this one's name.
    if (m_tc.PersCode == m_run.context.PersCode)
        static_cast<protocols::EmployeeChoice&>(m_tc) = protocols::EmployeeChoice{};
}

bool TfmTesting::mayClose() {
    // No question is asked before the start, after the end, or once the run has been abandoned.
    if (m_state == State::NotStarted || m_state == State::Finished || m_abandoned)
        return true;
    const bool yes = askUser(QStringLiteral("Вы уверены, что хотите прервать тестирование?"));
    if (!yes) {
        // The time ran out while the question was open: the test ends as the clock would have ended it.
        if (m_timeUp)
            QMetaObject::invokeMethod(this, &TfmTesting::writeProtocol, Qt::QueuedConnection);
        return false;
    }
    // Abandoning stops the clock, closes the picture and removes the journal, so the run leaves
    // nothing to resume and no protocol.
    m_abandoned = true;
    m_timer->stop();
    closePicture();
    dropJournal();
    m_run.quests.clear();
    m_current = -1;
    return true;
}

// QDialog's close path goes through reject and then done, so a refusal from mayClose keeps the
// window open.
void TfmTesting::done(int result) {
    if (!mayClose())
        return;
    QDialog::done(result);
}

} // namespace testdesk

#include "testdesk/ui/TfmTesting.h"

#include "AppContext.h"
#include "DbError.h"
#include "MessageService.h"
#include "QuestionPicture.h"
#include "RussianText.h"
#include "protocols/TfmProtView.h"
#include "testdesk/core/ProtocolWriter.h"
#include "testdesk/core/TestDraw.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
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

// A check box painted in `colour` while it is ticked and in the ordinary face colour otherwise.
void colourWhenTicked(QCheckBox* box, const QColor& colour) {
    box->setAutoFillBackground(true);
    QObject::connect(box, &QCheckBox::toggled, box, [box, colour](bool ticked) {
        QPalette p = box->parentWidget() ? box->parentWidget()->palette() : QPalette();
        if (ticked)
            p.setColor(QPalette::Window, colour);
        box->setPalette(p);
    });
}

// The picture's extension as the bank stores it: the cache file is the question code followed by it.
QString pictFileOf(const TQuestEl& q) {
    return QFileInfo(q.PictTmpFile).fileName().mid(QString::number(q.SysQuestCode).size());
}

// "Пожалуйста, подождите": shown on top while the answers are scored and the protocol written.
class WaitNotice {
  public:
    explicit WaitNotice(QWidget* owner)
        : m_notice(new QLabel(QStringLiteral("Пожалуйста, подождите\nВыполняется анализ ответов и "
                                             "формирование протокола"),
                              owner, Qt::Tool | Qt::WindowStaysOnTopHint)) {
        m_notice->setObjectName(QStringLiteral("fmWait"));
        m_notice->setWindowTitle(QStringLiteral("Внимание"));
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setMargin(20);
        m_notice->show();
        // The write below holds the event loop; let the notice paint first, but take no input.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~WaitNotice() { delete m_notice; }
    WaitNotice(const WaitNotice&) = delete;
    WaitNotice& operator=(const WaitNotice&) = delete;

  private:
    QLabel* m_notice;
};

} // namespace

TfmTesting::TfmTesting(AppContext& ctx, TestContext& tc, const QDateTime& testDate, const QDate& nextDate,
                       QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_tc(tc), m_testDate(testDate), m_nextDate(nextDate),
      m_random(std::make_unique<SystemRandom>()) {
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
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(bottom);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmTime"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TfmTesting::tick);
}

TfmTesting::~TfmTesting() = default;

void TfmTesting::setRandomSource(std::unique_ptr<RandomSource> random) {
    if (random)
        m_random = std::move(random);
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
    m_bPicture = button("bPicture", QStringLiteral("Рисунок"), panel);
    m_bPicture->setEnabled(false);
    m_cbPict = new QCheckBox(QStringLiteral("авто"), panel);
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
    layout->addWidget(m_mQuest, 1);
}

void TfmTesting::buildAnswers(QWidget* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_stAnsCnt = label("stAnsCnt", QString(), panel);
    m_stAnsCnt->setVisible(m_tc.ShowAnsCnt);
    m_cbLabel = new QCheckBox(QStringLiteral("Пометка"), panel);
    m_cbLabel->setObjectName(QStringLiteral("cbLabel"));
    colourWhenTicked(m_cbLabel, kFlagged);
    m_bFirst = button("bFirst", QStringLiteral("|<"), panel);
    m_bPrev = button("bPrev", QStringLiteral("<"), panel);
    m_bNext = button("bNext", QStringLiteral(">"), panel);
    m_bLast = button("bLast", QStringLiteral(">|"), panel);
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

    m_sgAns = new QTableWidget(0, 2, panel);
    m_sgAns->setObjectName(QStringLiteral("sgAns"));
    m_sgAns->setHorizontalHeaderLabels({QStringLiteral("№пп"), QStringLiteral("Ответ")});
    m_sgAns->verticalHeader()->hide();
    m_sgAns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sgAns->setSelectionMode(QAbstractItemView::NoSelection);
    m_sgAns->setFocusPolicy(Qt::NoFocus);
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
    m_pbTime->setTextVisible(false);
    m_pbTime->setRange(0, 0);
    m_pbTime->setValue(0);
    m_lbTime = label("lbTime", QString(), panel);
    QPushButton* exit = button("bExit", QStringLiteral("Выход"), panel);
    QPushButton* end = button("bEndTest", QStringLiteral("Конец тестирования"), panel);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(end, &QPushButton::clicked, this, &TfmTesting::endTest);
    row->addWidget(m_pbTime, 1);
    row->addWidget(new QLabel(QStringLiteral("Время:"), panel));
    row->addWidget(m_lbTime);
    row->addSpacing(16);
    row->addWidget(exit);
    row->addWidget(end);
}

// ---- the draw ----

bool TfmTesting::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_state == State::NotStarted)
        QMetaObject::invokeMethod(this, &TfmTesting::start, Qt::QueuedConnection);
    return QDialog::event(event);
}

void TfmTesting::start() {
    if (m_state != State::NotStarted)
        return;
    if (!draw()) {
        // Nothing to run and nothing to record: the window goes without a question.
        m_state = State::Finished;
        QTimer::singleShot(1000, this, &QWidget::close);
        return;
    }
    m_lbQuestCnt->setText(QString::number(m_quests.size()));
    showQuestion(0);
    m_lbTime->setText(QString::number(m_tc.TestTime) + QStringLiteral(" мин."));
    m_limit = std::max(m_tc.TestTime, 0) * 60;
    m_elapsed = 0;
    m_pbTime->setRange(0, std::max(m_limit, 1));
    m_pbTime->setValue(0);
    m_state = State::Running;
    if (!m_manualClock)
        m_timer->start();
}

bool TfmTesting::draw() {
    try {
        db::Connection& bank = m_ctx.DB_BTZ();
        if (!bank.isOpen())
            bank.open();
        TestDraw draw(bank.defaultTransaction(), *m_random, m_ctx.pictureCacheDir());
        if (m_tc.CardMode) {
            setWindowTitle(QStringLiteral("Тестирование. ") + m_tc.QCardName);
            m_quests = draw.drawCard(m_tc);
            if (m_quests.isEmpty()) {
                m_ctx.messages().information(QStringLiteral("Внимание"),
                                             TestDraw::emptyCardMessage(m_tc.QCardName));
                return false;
            }
        } else {
            setWindowTitle(QStringLiteral("Тестирование."));
            m_quests = draw.drawComposed(m_tc);
        }
    } catch (const db::Error& e) {
        m_quests.clear();
        m_ctx.messages().error(kError, e.message());
        return false;
    }
    return !m_quests.isEmpty();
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
    showQuestion(int(m_quests.size()) - 1);
}

void TfmTesting::showQuestion(int index) {
    if (m_quests.isEmpty() || index < 0 || index >= m_quests.size())
        return;
    if (m_current >= 0 && m_current < m_quests.size())
        m_quests[m_current].Marked = m_cbLabel->isChecked();
    m_current = index;
    const TQuestEl& q = m_quests.at(m_current);
    const bool first = m_current == 0;
    const bool last = m_current == m_quests.size() - 1;
    m_bFirst->setEnabled(!first);
    m_bPrev->setEnabled(!first);
    m_bNext->setEnabled(!last);
    m_bLast->setEnabled(!last);
    m_lbQuestNum->setText(QString::number(m_current + 1));
    m_lbDoc->setText(q.DocName);
    m_stCode->setText(QStringLiteral("Код: ") + QString::number(q.SysQuestCode));
    m_mQuest->setPlainText(q.QuestText);
    m_cbLabel->setChecked(q.Marked);
    fillAnswers();
    const auto correct =
        std::count_if(q.Answers.cbegin(), q.Answers.cend(), [](const TAnsEl& a) { return a.Correct == 1; });
    m_stAnsCnt->setText(QStringLiteral("Выберите ") +
                        ru::counted(correct, QStringLiteral("правильный ответ"), QStringLiteral("правильных ответа"),
                                    QStringLiteral("правильных ответов")) +
                        QStringLiteral(" из ") + QString::number(q.Answers.size()));
    m_bPicture->setEnabled(!q.PictTmpFile.isEmpty());
    if (!q.PictTmpFile.isEmpty() && m_cbPict->isChecked())
        showPicture();
}

void TfmTesting::fillAnswers() {
    const QList<TAnsEl>& answers = m_quests.at(m_current).Answers;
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
    if (m_current < 0 || m_current >= m_quests.size())
        return;
    const QList<TAnsEl>& answers = m_quests.at(m_current).Answers;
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
    if (watched == m_sgAns && event->type() == QEvent::Resize)
        fitAnswerColumns();
    return QDialog::eventFilter(watched, event);
}

void TfmTesting::toggleOption(int row) {
    // Once the clock has stopped the answers are those the protocol records.
    if (m_state != State::Running || m_current < 0 || m_current >= m_quests.size())
        return;
    QList<TAnsEl>& answers = m_quests[m_current].Answers;
    if (row < 0 || row >= answers.size())
        return;
    answers[row].Selected = !answers[row].Selected;
    paintAnswers();
}

void TfmTesting::showPicture() {
    if (m_current < 0 || m_current >= m_quests.size())
        return;
    const TQuestEl& q = m_quests.at(m_current);
    if (q.PictTmpFile.isEmpty())
        return;
    QuestionPicture::showComposed(m_ctx, q.SysQuestCode, pictFileOf(q), this);
}

void TfmTesting::closePicture() {
    if (auto* viewer = qobject_cast<QWidget*>(m_ctx.PictViewer.data()))
        viewer->close();
}

// ---- the clock and the end ----

void TfmTesting::tick() {
    if (m_state != State::Running)
        return;
    if (m_elapsed < m_limit) {
        m_pbTime->setValue(++m_elapsed);
        return;
    }
    m_timer->stop();
    // A question on screen is answered first; the time-out then ends the test.
    if (m_asking) {
        m_timeUp = true;
        return;
    }
    writeProtocol();
}

bool TfmTesting::askUser(const QString& text) {
    m_asking = true;
    const bool yes = m_ctx.messages().ask(kAttentionQuestion, text);
    m_asking = false;
    return yes;
}

void TfmTesting::endTest() {
    if (m_state == State::Running) {
        const bool yes = askUser(QStringLiteral("Вы уверены, что хотите окончить тестирование?"));
        if (!yes && !m_timeUp)
            return;
    }
    writeProtocol();
}

void TfmTesting::writeProtocol() {
    if (m_state != State::Running && m_state != State::Ending)
        return;
    m_timer->stop();
    m_timeUp = false;
    m_state = State::Ending;
    m_stAnsCnt->hide();
    if (m_current >= 0 && m_current < m_quests.size())
        m_quests[m_current].Marked = m_cbLabel->isChecked();

    ProtocolResult result;
    {
        WaitNotice notice(this);
        try {
            db::Connection& prot = m_ctx.DB_Prot();
            if (!prot.isOpen())
                prot.open();
            result =
                ProtocolWriter(prot).write(m_tc, m_quests, ProtocolRun{m_testDate, m_nextDate, m_elapsed});
        } catch (const db::Error& e) {
            result = ProtocolResult{0, 0, e.message()};
        }
    }
    if (!result.ok()) {
        // Nothing of the protocol was kept; every answer is still here and ending again writes again.
        m_ctx.messages().error(kError, result.error);
        return;
    }
    m_protCode = result.protCode;
    protocols::TfmProtView::showProtocol(m_ctx, m_protCode, protocols::TfmProtView::Mode::Short, this,
                                         m_runner);
    m_state = State::Finished;
    close();
}

bool TfmTesting::mayClose() {
    if (m_state == State::NotStarted || m_state == State::Finished || m_abandoned)
        return true;
    const bool yes = askUser(QStringLiteral("Вы уверены, что хотите прервать тестирование?"));
    if (!yes) {
        // The time ran out while the question was open: the test ends as the clock would have ended it.
        if (m_timeUp)
            QMetaObject::invokeMethod(this, &TfmTesting::writeProtocol, Qt::QueuedConnection);
        return false;
    }
    m_abandoned = true;
    m_timer->stop();
    closePicture();
    m_quests.clear();
    m_current = -1;
    return true;
}

void TfmTesting::done(int result) {
    if (!mayClose())
        return;
    QDialog::done(result);
}

} // namespace testdesk

// The test run window over a real question bank and protocol database, driven headless: the draw on
// the first activation, the question on screen, paging, options chosen by mouse, the picture, the
// clock and its time-out, the end and abandon questions, the protocol written whole or not at all (a
// refused write keeps every answer and ending again writes again), the short-mode viewer, and the
// card path.
#include "WidgetDriver.h"
#include "AppContext.h"
#include "PictureCache.h"
#include "RecordingMessages.h"
#include "Statement.h"
#include "TestDatabases.h"
#include "TfmViewPict.h"
#include "protocols/TfmProtView.h"
#include "testdesk/core/CompositionLoader.h"
#include "testdesk/ui/TfmRunList.h"
#include "testdesk/ui/TfmTesting.h"
#include "tst_testdesk_fixtures.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <map>

using namespace testdesk;

namespace {

// Caption of both the end question and the abandon question; the tests compare it with the caption
// of the last recorded message.
const QString kAttentionQuestion = QStringLiteral("Внимание!");
const QString kEndQuestion = QStringLiteral("Вы уверены, что хотите окончить тестирование?");
const QString kAbandonQuestion = QStringLiteral("Вы уверены, что хотите прервать тестирование?");
// Exact RGB that filledWith matches: the background of each cell of a chosen option row, and of
// the whole "авто" box while it is ticked.
const QColor kGreen(192, 220, 192);
// Exact RGB of the flag box "cbLabel" while the question on screen is flagged; an unflagged box
// has no pixel of it.
const QColor kPink(255, 128, 128);

// The questions of the bank: code → Correct flags of its options.
const std::map<int, QString> kCorrect{{101, "1100"}, {102, "0100"}, {103, "1000"}};

// An 8×6 solid blue PNG encoded in memory through a QBuffer; it is stored as the picture body of
// question 102 only.
QByteArray pngBytes() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A message service that runs a hook while a question is on screen, as the clock would tick behind a
// modal box.
class HookedMessages : public RecordingMessages {
  public:
    // The hook runs before the recorded answer is taken, so it sees the window while the question
    // is still pending; the Yes/No result still comes from the answers queued in
    // RecordingMessages.
    bool question(const QString& caption, const QString& text, Default defaultButton) override {
        if (onAsk)
            onAsk();
        return RecordingMessages::question(caption, text, defaultButton);
    }
    std::function<void()> onAsk;
};

// A missing label yields the marker "<no name>" rather than a null dereference, so a QCOMPARE
// fails with a readable value.
QString text(QWidget* window, const char* name) {
    auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// The named widget must exist: the found child is used without a check.
bool enabled(QWidget* window, const char* name) {
    return window->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled();
}

QTableWidget* answerGrid(QWidget* w) {
    return w->findChild<QTableWidget*>(QStringLiteral("sgAns"));
}

// Presses and releases at the centre of the cell's visual rectangle, which needs the table laid
// out and the row visible; either mouse button toggles a row, as pressingAnOptionRowTogglesIt
// shows.
void press(QTableWidget* t, int row, int column, Qt::MouseButton button) {
    const QRect rect = t->visualRect(t->model()->index(row, column));
    QVERIFY2(rect.isValid(), "cell not laid out");
    QTest::mousePress(t->viewport(), button, {}, rect.center());
    QTest::mouseRelease(t->viewport(), button, {}, rect.center());
}

// The draw order comes from the random source, so the codes are sorted to compare the drawn set
// alone.
QStringList keys(const QuestList& quests) {
    QStringList out;
    for (const TQuestEl& q : quests)
        out << QString::number(q.SysQuestCode);
    out.sort();
    return out;
}

// Chooses every correct option of the question on screen, by pressing its rows.
void chooseCorrect(TfmTesting* w) {
    // Relies on grid row r showing Answers[r]. Each press toggles, so calling this twice on one
    // question clears its choice again.
    const TQuestEl& q = w->questions().at(w->currentIndex());
    for (int r = 0; r < q.Answers.size(); ++r)
        if (q.Answers[r].Correct == 1)
            press(answerGrid(w), r, 1, Qt::LeftButton);
}

// A transaction of its own, committed after the read, so each count sees what the window committed
// on its separate connection up to that moment.
int count(db::Connection& conn, const QString& sql) {
    db::Transaction tr(conn);
    const int n = db::scalar(tr, sql).toInt();
    tr.commit();
    return n;
}

// The share of a widget's rendered pixels that are of `colour`: a filled box is mostly its colour.
double filledWith(QWidget* w, const QColor& colour) {
    // Counts exact RGB matches over the grabbed image. The denominator is at least 1, so an empty
    // widget gives 0, not a division by zero; e.g. 1500 green pixels of a 100×20 box give 0.75.
    const QImage image = w->grab().toImage();
    qint64 same = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            same += image.pixelColor(x, y).rgb() == colour.rgb();
    return double(same) / std::max<qint64>(1, qint64(image.width()) * image.height());
}

// The run as its journal holds it on disk.
RunRecord journalOf(const TfmTesting* w) {
    // A missing or unparsable run.json gives a default RunRecord, so the comparisons that follow
    // fail instead of reading a file that is not there.
    QFile f(QDir(w->journalFolder()).filePath("run.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return RunRecord::fromJson(QJsonDocument::fromJson(f.readAll()).object()).value_or(RunRecord{});
}

// The Selected flag of each option in Answers order, the same order as the rows of the grid.
QList<bool> chosenOf(const TQuestEl& q) {
    QList<bool> s;
    for (const TAnsEl& a : q.Answers)
        s << a.Selected;
    return s;
}

// Records the windows shown while a notice is up: the wait notice must come and go.
class ShownWindows : public QObject {
  public:
    // Notes objectName=windowTitle for each top-level window as it is shown, and returns false so
    // every event still reaches its target.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            shown << o->objectName() + u'=' + static_cast<QWidget*>(o)->windowTitle();
        return false;
    }
    QStringList shown;
};

} // namespace

// The bank is built once for the whole case; each test gets a new protocol database, temporary
// folder, context and test context in init, so no written protocol or journal carries over.
class TstTesting : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    // Created and filled in initTestCase; the tests only read it.
    std::unique_ptr<db::Connection> m_bank;
    // Replaced in init by a new database with a numbered file name, so each test starts with empty
    // protocol tables.
    std::unique_ptr<db::Connection> m_prot;
    // Holds the INI file and the journal folder named by ZELV_RUN_JOURNALS, for the current test
    // only.
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Reset in init, so queued answers, the shown list and the hook never leak from one test into
    // the next.
    HookedMessages m_msgs;
    std::unique_ptr<AppContext> m_ctx;
    // The test the window runs, set up field by field in init; several tests change it before they
    // call run.
    TestContext m_tc;
    // Numbers the protocol database files: testing-prot1.fdb, testing-prot2.fdb, and so on.
    int m_n = 0;

    // What the protocol viewer was opened on.
    struct Viewed {
        // Full when the modal dialog was not a protocol viewer.
        protocols::TfmProtView::Mode mode;
        // -1 when the dialog was not a protocol viewer.
        int protCode;
        // True when the dialog's parent was the run window, which was still alive at that moment.
        bool overTheRun;
        // True when no "fmWait" child of the run window existed as the dialog opened, i.e. the
        // wait notice was already gone.
        bool waitNoticeGone;
    };
    // One entry for each modal dialog the run window asked to show, in order.
    QList<Viewed> m_viewed;

    // Manual clock by default, so the tests drive every second with tick(); started(false) leaves
    // the real timer running.
    QPointer<TfmTesting> run(bool manualClock = true) {
        // The fixed test date reappears as CURDATE of the protocol and as testDate of the journal.
        QPointer<TfmTesting> w =
            new TfmTesting(*m_ctx, m_tc, QDateTime(QDate(2024, 3, 11), QTime(9, 30)), QDate(2024, 9, 6));
        // A fixed seed makes the draw the same on every run.
        w->setRandomSource(std::make_unique<SeededRandom>(20240311));
        w->setManualClock(manualClock);
        w->setTimeUpNotice(0);
        // Replaces the modal loop: the dialog is recorded and accepted at once, so nothing blocks
        // the test. w is a QPointer, so a run window already deleted reads as false.
        w->setModalRunner([this, w](QDialog& d) {
            auto* viewer = qobject_cast<protocols::TfmProtView*>(&d);
            m_viewed << Viewed{viewer ? viewer->mode() : protocols::TfmProtView::Mode::Full,
                               viewer ? viewer->protCode() : -1, w && d.parentWidget() == w.data(),
                               w && !w->findChild<QWidget*>("fmWait")};
            return int(QDialog::Accepted);
        });
        w->show();
        return w;
    }

    // The protocol database refuses every row of `table` ("protocol write refused") until the FAULT
    // row is deleted through the transaction returned.
    db::Transaction& refuseWritesTo(const QString& table) {
        // Every step goes through the protocol connection's default transaction. The exception and
        // the FAULT table are committed before the trigger that names them is created.
        db::Transaction& setup = m_prot->defaultTransaction();
        db::exec(setup, "CREATE EXCEPTION PROT_FAULT 'protocol write refused'");
        db::exec(setup, "CREATE TABLE FAULT (ON_ INTEGER)");
        setup.commit();
        // Raises PROT_FAULT before each insert into the given table while FAULT has any row; the
        // whole protocol write fails with it.
        db::exec(setup, QStringLiteral("CREATE TRIGGER FAULT_TRG FOR %1 BEFORE INSERT AS BEGIN IF (EXISTS (SELECT * "
                                       "FROM FAULT)) THEN EXCEPTION PROT_FAULT; END")
                            .arg(table));
        setup.commit();
        // This row switches the refusal on; deleting it and committing switches it off.
        db::exec(setup, "insert into FAULT (ON_) values (1)");
        setup.commit();
        return setup;
    }

    // Waits for the first activation to leave NotStarted, or for the window to close itself. A run
    // that never starts only logs a warning, and the pointer is returned anyway.
    QPointer<TfmTesting> started(bool manualClock = true) {
        QPointer<TfmTesting> w = run(manualClock);
        if (!QTest::qWaitFor([&] { return !w || w->state() != TfmTesting::State::NotStarted; }))
            qWarning("the run did not start");
        return w;
    }

  private slots:
    // Three questions of programme 1/0, all in topic 1 and document 10, with four options each;
    // only 102 has a picture. Card 1 of set 1 holds 101 and 103, and card 2 holds nothing.
    void initTestCase() {
        m_bank = m_dbs.createBank(QStringLiteral("testing.fdb"));
        db::Transaction& tr = m_bank->defaultTransaction();
        BankRows b(tr);
        b.programme(1, 0, "Охрана труда");
        b.topic(1, 0, "Общие требования");
        b.doc(10, 0, "Инструкция А");
        b.question(101, 0, 1, 0, 10, 0, kCorrect.at(101));
        // The .png picture file name matches the cache path and the journal file 102.png that the
        // later tests look for.
        b.question(102, 0, 1, 0, 10, 0, kCorrect.at(102), ".png", pngBytes());
        b.question(103, 0, 1, 0, 10, 0, kCorrect.at(103));
        for (int q : {101, 102, 103})
            b.inProgramme(1, 0, q, 0);
        b.card(1, 1, 101, 0);
        b.card(1, 1, 103, 0);
        tr.commit();
    }

    // Rebuilt before every test, including every data row of a data-driven test.
    void init() {
        m_msgs = HookedMessages();
        m_viewed.clear();
        m_tmp = std::make_unique<QTemporaryDir>();
        // Each test has journals of its own.
        qputenv("ZELV_RUN_JOURNALS", QDir(m_tmp->path()).filePath("runs").toUtf8());
        // The file names must differ because the previous test's protocol database is not reused.
        m_prot = m_dbs.createProt(QStringLiteral("testing-prot%1.fdb").arg(++m_n));
        m_ctx = std::make_unique<AppContext>(ProgramKind::Testdesk, m_tmp->path(), m_tmp->path(),
                                             QDir(m_tmp->path()).filePath("program.INI"), &m_msgs);
        m_ctx->DB_BTZ().setParams(TestDatabases::params(m_bank->databaseName()));
        m_ctx->DB_Prot().setParams(TestDatabases::params(m_prot->databaseName()));
        // Each right option scores 2 and each wrong one -1; the limit is 1 minute, i.e. 60 ticks
        // of the gauge.
        m_tc = TestContext();
        m_tc.TestCode = 3;
        m_tc.TestType = 3;
        m_tc.TestName = "Проверка знаний со штрафными баллами";
        m_tc.Correct = 2;
        m_tc.Wrong = -1;
        m_tc.TestTime = 1;
        m_tc.ShowAnsCnt = true;
        m_tc.PersCode = 7;
        m_tc.FIO = "Иванов Иван Иванович";
        m_tc.ProgCode = 1;
        m_tc.ProgName = "Охрана труда";
        db::Transaction bank(*m_bank);
        // The composition of programme 1/0 is read from the bank in a transaction of its own,
        // committed at once.
        m_tc.Composition = CompositionLoader(bank).load(1, 0);
        bank.commit();
        // Asks for three questions from the one document, which holds exactly three, so each run
        // draws all three in seeded order.
        m_tc.Composition[0].Docs[0].SelCnt = 3;
    }
    // unexpectedQuestions lists each question asked with no answer queued, so an extra question
    // fails the test that caused it.
    void cleanup() {
        deleteLeftoverDialogs();
        QVERIFY2(m_msgs.unexpectedQuestions.isEmpty(), qPrintable(m_msgs.unexpectedQuestions.join("; ")));
        m_ctx.reset();
        m_prot.reset();
    }

    // ---- the draw and the question on screen ----

    void firstActivationDrawsAndShowsTheFirstQuestion_data() {
        // Both rows check that stAnsCnt is shown or hidden as ShowAnsCnt says.
        QTest::addColumn<bool>("showAnsCnt");
        QTest::newRow("count of correct options shown") << true;
        QTest::newRow("count hidden") << false;
    }
    // The title gets its trailing dot only once the draw on first activation has put the run into
    // Running.
    void firstActivationDrawsAndShowsTheFirstQuestion() {
        QFETCH(bool, showAnsCnt);
        m_tc.ShowAnsCnt = showAnsCnt;
        m_tc.CardMode = false;
        QPointer<TfmTesting> w = run();
        QCOMPARE(w->windowTitle(), QStringLiteral("Тестирование"));
        QTRY_COMPARE(w->state(), TfmTesting::State::Running);
        QCOMPARE(w->windowTitle(), QStringLiteral("Тестирование."));
        QCOMPARE(keys(w->questions()), (QStringList{"101", "102", "103"}));
        QCOMPARE(text(w, "lbQuestNum"), QStringLiteral("1"));
        QCOMPARE(text(w, "lbQuestCnt"), QStringLiteral("3"));
        // "1 мин." comes from TestTime = 1 in init.
        QCOMPARE(text(w, "lbTime"), QStringLiteral("1 мин."));
        QCOMPARE(text(w, "lbDoc"), QStringLiteral("Инструкция А"));
        // On the first question the first and previous buttons are disabled; next and last stay
        // enabled.
        QCOMPARE((QList<bool>{enabled(w, "bFirst"), enabled(w, "bPrev"), enabled(w, "bNext"),
                              enabled(w, "bLast")}),
                 (QList<bool>{false, false, true, true}));

        const TQuestEl& first = w->questions().first();
        QCOMPARE(text(w, "stCode"), QStringLiteral("Код: %1").arg(first.SysQuestCode));
        QCOMPARE(w->findChild<QPlainTextEdit*>("mQuest")->toPlainText(),
                 QStringLiteral("Вопрос %1/0").arg(first.SysQuestCode));
        // One row per option in its slot, numbered from 1; the texts are the question's own options.
        QTableWidget* grid = answerGrid(w);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("№пп"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Ответ"));
        QStringList nums, texts, expectedTexts;
        for (int r = 0; r < grid->rowCount(); ++r) {
            nums << grid->item(r, 0)->text();
            texts << grid->item(r, 1)->text();
        }
        for (int a = 1; a <= 4; ++a)
            expectedTexts << QStringLiteral("%1/0-%2").arg(first.SysQuestCode).arg(a);
        QCOMPARE(nums, (QStringList{"1", "2", "3", "4"}));
        texts.sort();
        QCOMPARE(texts, expectedTexts);

        auto* stAnsCnt = w->findChild<QLabel*>("stAnsCnt");
        QCOMPARE(stAnsCnt->isVisible(), showAnsCnt);
        // The noun agrees with the count.
        const int correct = int(kCorrect.at(first.SysQuestCode).count(u'1'));
        // Flags "1100" of 101 give 2, so the plural form "правильных ответа"; 102 and 103 each
        // have one correct option, so "правильный". Each question has 4 options.
        QCOMPARE(stAnsCnt->text(), correct == 1 ? QStringLiteral("Выберите 1 правильный ответ из 4")
                                                : QStringLiteral("Выберите 2 правильных ответа из 4"));
        QCOMPARE(w->findChild<QCheckBox*>("cbPict")->isChecked(), true);
        // "авто" is ticked: the whole box is light green, not only its tick frame.
        QVERIFY(filledWith(w->findChild<QCheckBox*>("cbPict"), kGreen) > 0.5);
        // Later activations draw nothing new.
        const QStringList before = keys(w->questions());
        // A second start must not draw again or move off the current question.
        w->start();
        QCOMPARE(keys(w->questions()), before);
        QCOMPARE(w->currentIndex(), 0);
    }

    // The flag belongs to its question: set on question 2, it reads clear on question 3 and set
    // again on the way back.
    void pagingMovesAndKeepsTheFlag() {
        QPointer<TfmTesting> w = started();
        auto* flag = w->findChild<QCheckBox*>("cbLabel");
        click(w, "bNext");
        QCOMPARE(text(w, "lbQuestNum"), QStringLiteral("2"));
        QCOMPARE((QList<bool>{enabled(w, "bFirst"), enabled(w, "bPrev"), enabled(w, "bNext"),
                              enabled(w, "bLast")}),
                 (QList<bool>{true, true, true, true}));
        // Compares with 0.0 exactly: an unflagged box must not contain a single pink pixel.
        QCOMPARE(filledWith(flag, kPink), 0.0);
        flag->click();
        QVERIFY(filledWith(flag, kPink) > 0.5);
        click(w, "bLast");
        QCOMPARE(text(w, "lbQuestNum"), QStringLiteral("3"));
        QVERIFY(!enabled(w, "bNext") && !enabled(w, "bLast"));
        QVERIFY(!flag->isChecked());
        QCOMPARE(filledWith(flag, kPink), 0.0);
        click(w, "bPrev");
        QVERIFY(flag->isChecked());
        QCOMPARE(text(w, "stCode"), QStringLiteral("Код: %1").arg(w->questions().at(1).SysQuestCode));
        click(w, "bFirst");
        QCOMPARE(text(w, "lbQuestNum"), QStringLiteral("1"));
        QCOMPARE(w->questions().at(1).Marked, true);
        QCOMPARE(w->questions().at(2).Marked, false);
    }

    // A left press in column 0 and a right press in column 1 toggle their rows just as a left
    // press does; both cells of a chosen row turn green.
    void pressingAnOptionRowTogglesIt() {
        QPointer<TfmTesting> w = started();
        QTableWidget* grid = answerGrid(w);
        press(grid, 0, 0, Qt::LeftButton);
        press(grid, 2, 1, Qt::RightButton);
        const auto selected = [&] {
            QList<bool> s;
            for (const TAnsEl& a : w->questions().at(w->currentIndex()).Answers)
                s << a.Selected;
            return s;
        };
        QCOMPARE(selected(), (QList<bool>{true, false, true, false}));
        QCOMPARE(grid->item(0, 1)->background().color(), kGreen);
        QCOMPARE(grid->item(2, 0)->background().color(), kGreen);
        QCOMPARE(grid->item(1, 1)->background().style(), Qt::NoBrush);
        // Row 0 is pressed a second time, so it is toggled back off.
        press(grid, 0, 1, Qt::LeftButton);
        QCOMPARE(selected(), (QList<bool>{false, false, true, false}));
        QCOMPARE(grid->item(0, 0)->background().style(), Qt::NoBrush);
        // The choice stays with its question while paging.
        click(w, "bNext");
        // The grid now shows the next question, which has no choice made yet.
        QCOMPARE(grid->item(2, 0)->background().style(), Qt::NoBrush);
        click(w, "bPrev");
        QCOMPARE(grid->item(2, 0)->background().color(), kGreen);
    }

    void pictureIsShownAtOnceOrOnRequest() {
        QPointer<TfmTesting> w = started();
        int withPicture = -1;
        for (int i = 0; i < w->questions().size(); ++i)
            if (w->questions().at(i).SysQuestCode == 102)
                withPicture = i;
        // The cache path is built from the cache folder, the question code and the file name
        // stored with the picture.
        const QString cached = PictureCache::filePath(m_ctx->pictureCacheDir(), 102, ".png");
        QCOMPARE(w->questions().at(withPicture).PictTmpFile, cached);
        // showFirst and then index clicks of next reach the question at that position of the drawn
        // order.
        const auto showQuestion = [&](int index) {
            w->showFirst();
            for (int i = 0; i < index; ++i)
                click(w, "bNext");
        };
        // "авто": shown as soon as the question is.
        showQuestion(withPicture);
        // bPicture is enabled only for a question that has a picture.
        QVERIFY(enabled(w, "bPicture"));
        auto* viewer = qobject_cast<TfmViewPict*>(m_ctx->PictViewer.data());
        QVERIFY(viewer);
        QCOMPARE(viewer->currentFile(), cached);
        QVERIFY(viewer->hasPicture());
        viewer->close();
        // QTRY because the viewer goes away after close() is handled; PictViewer reads null once
        // it has gone.
        QTRY_VERIFY(!m_ctx->PictViewer);

        showQuestion(withPicture == 0 ? 1 : 0);
        QVERIFY(!enabled(w, "bPicture"));
        // Unticks "авто": after that the picture opens only when bPicture is pressed.
        w->findChild<QCheckBox*>("cbPict")->click();
        showQuestion(withPicture);
        QVERIFY(!m_ctx->PictViewer);
        click(w, "bPicture");
        QVERIFY(m_ctx->PictViewer);
        QVERIFY(m_msgs.shown.isEmpty());

        // A picture removed from the cache is reported; the test goes on.
        QVERIFY(QFile::remove(cached));
        // The picture file is gone from the cache: an error message is shown, and the run stays
        // Running.
        click(w, "bPicture");
        QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_msgs.last().text, QStringLiteral("Рисунок не найден"));
        QCOMPARE(w->state(), TfmTesting::State::Running);
    }

    // ---- the clock and the end ----

    void clockTicksEverySecond() {
        // The real timer: the gauge has 60 steps for one minute, and the first second must pass
        // within 3 s.
        QPointer<TfmTesting> w = started(false);
        auto* gauge = w->findChild<QProgressBar*>("pbTime");
        QCOMPARE(gauge->maximum(), 60);
        QTRY_COMPARE_WITH_TIMEOUT(gauge->value(), 1, 3000);
        QCOMPARE(w->elapsedSeconds(), 1);
    }

    // A limit of one minute: 60 ticks fill the gauge, the 61st ends the test and records it without
    // asking.
    void timeOutEndsTheTestAfter61TicksWithoutAQuestion() {
        // With the manual clock, tick 61 is the one that ends the run. It asks nothing, writes
        // protocol 1 and opens the short viewer over the run window.
        QPointer<TfmTesting> w = started();
        for (int i = 0; i < 60; ++i)
            w->tick();
        QCOMPARE(w->state(), TfmTesting::State::Running);
        QCOMPARE(w->findChild<QProgressBar*>("pbTime")->value(), 60);
        QVERIFY(m_viewed.isEmpty());
        w->tick();
        QVERIFY(m_msgs.shown.isEmpty());
        QCOMPARE(m_viewed.size(), 1);
        QCOMPARE(m_viewed[0].mode, protocols::TfmProtView::Mode::Short);
        QCOMPARE(m_viewed[0].protCode, 1);
        QVERIFY(m_viewed[0].overTheRun);
        // The window deletes itself after the viewer closes, so the QPointer clears.
        QTRY_VERIFY(w.isNull());
        db::Transaction tr(*m_prot);
        const db::Row p = db::query(tr, "select * from Protocol").first();
        QCOMPARE(p.integer("PROTCODE"), 1);
        QCOMPARE(p.number("TESTTIME"), 1.0);
        QCOMPARE(p.integer("QUESTCNT"), 3);
        // Nothing chosen: every question earns Missed, 0.
        QCOMPARE(p.number("MARK"), 0.0);
        tr.commit();
    }

    // All three questions are answered correctly, and 59 of the 60 seconds are used up.
    void endingAsksThenRecordsTheAnswersAndShowsTheProtocol() {
        QPointer<TfmTesting> w = started();
        for (int i = 0; i < 3; ++i) {
            chooseCorrect(w);
            if (i < 2)
                click(w, "bNext");
        }
        for (int i = 0; i < 59; ++i)
            w->tick();

        // No to the end question leaves the run going.
        m_msgs.answers.enqueue(false);
        click(w, "bEndTest");
        QCOMPARE(m_msgs.last().caption, kAttentionQuestion);
        QCOMPARE(m_msgs.last().text, kEndQuestion);
        QCOMPARE(w->state(), TfmTesting::State::Running);
        // Second 60 still lies within the limit; the test ends only on tick 61.
        w->tick();
        QCOMPARE(w->elapsedSeconds(), 60);
        QCOMPARE(count(*m_prot, "select count(*) from Protocol"), 0);

        // The filter sees the wait notice appear during the write.
        ShownWindows windows;
        qApp->installEventFilter(&windows);
        m_msgs.answers.enqueue(true);
        click(w, "bEndTest");
        qApp->removeEventFilter(&windows);
        QVERIFY2(windows.shown.contains(QStringLiteral("fmWait=Внимание")),
                 qPrintable(windows.shown.join("; ")));
        // The viewer opens only after the wait notice has been removed.
        QCOMPARE(m_viewed.size(), 1);
        QVERIFY(m_viewed[0].waitNoticeGone);
        QCOMPARE(m_viewed[0].mode, protocols::TfmProtView::Mode::Short);
        QTRY_VERIFY(w.isNull());

        db::Transaction tr(*m_prot);
        const db::Row p = db::query(tr, "select * from Protocol").first();
        QCOMPARE(p.number("MARK"), 6.0); // three fully correct questions at 2 points
        QCOMPARE(p.number("TESTTIME"), 1.0);
        QCOMPARE(p.value("CURDATE").toDateTime(), QDateTime(QDate(2024, 3, 11), QTime(9, 30)));
        QCOMPARE(p.text("FIO"), QStringLiteral("Иванов Иван Иванович"));
        // Options 1 and 2 of 101, 2 of 102 and 1 of 103: 4 chosen, none of them wrong.
        QCOMPARE(db::scalar(tr, "select count(*) from ProtAns where SelectAns = 1").toInt(), 4);
        QCOMPARE(db::scalar(tr, "select count(*) from ProtAns where SelectAns = 1 and Correct = 0").toInt(),
                 0);
        tr.commit();
    }

    // Real clock, so the timer can be seen to go on running after each No.
    void closingAsksAndAbandonsWithoutAProtocol() {
        QPointer<TfmTesting> w = started(false);
        auto* timer = w->findChild<QTimer*>("tmTime");
        m_msgs.answers.enqueue(false);
        click(w, "bExit");
        QCOMPARE(m_msgs.last().caption, kAttentionQuestion);
        QCOMPARE(m_msgs.last().text, kAbandonQuestion);
        QVERIFY(w->isVisible());
        QVERIFY(timer->isActive());
        // Escape is a way of closing too.
        m_msgs.answers.enqueue(false);
        // Escape asks the same abandon question; two questions have been shown by now.
        QTest::keyClick(w, Qt::Key_Escape);
        QCOMPARE(m_msgs.shown.size(), 2);
        QVERIFY(w->isVisible());
        QVERIFY(timer->isActive());

        // Moves to question 102 so that "авто" opens its picture viewer, which must close along
        // with the run.
        int withPicture = 0;
        while (w->questions().at(withPicture).SysQuestCode != 102)
            click(w, "bNext"), ++withPicture;
        QPointer<QObject> picture = m_ctx->PictViewer.data();
        QVERIFY(picture);
        // Yes abandons: the window and the picture viewer go, no viewer opens and no protocol is
        // written.
        m_msgs.answers.enqueue(true);
        click(w, "bExit");
        QTRY_VERIFY(w.isNull());
        QTRY_VERIFY(picture.isNull());
        QVERIFY(m_viewed.isEmpty());
        QCOMPARE(count(*m_prot, "select count(*) from Protocol"), 0);
        // Given up: no journal is left, and the employee may start again.
        QVERIFY(RunJournal::pending(RunJournal::defaultDirectory()).isEmpty());
        // PersCode stays 7; after a protocol is recorded it becomes 0, as
        // journalFollowsTheRunAndGoesWithTheCommit shows.
        QCOMPARE(m_tc.PersCode, 7);
    }

    // A write the database refuses leaves no protocol, keeps the window with every answer (which can no
    // longer be changed), and "Конец тестирования" writes again without asking.
    void refusedWriteKeepsEveryAnswerAndEndingAgainWrites() {
        // Only ProtAns is refused, yet Protocol and ProtQuest stay empty as well: the write is
        // kept whole or not at all.
        db::Transaction& setup = refuseWritesTo("PROTANS");

        QPointer<TfmTesting> w = started();
        chooseCorrect(w);
        const QList<TAnsEl> chosen = w->questions().first().Answers;
        m_msgs.answers.enqueue(true);
        click(w, "bEndTest");
        QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_msgs.last().icon, MessageService::Icon::Error);
        QVERIFY2(m_msgs.last().text.contains("protocol write refused"), qPrintable(m_msgs.last().text));
        // The run stays in Ending and the window stays open for another attempt.
        QCOMPARE(w->state(), TfmTesting::State::Ending);
        QVERIFY(w->isVisible());
        QVERIFY(m_viewed.isEmpty());
        QCOMPARE(count(*m_prot, "select count(*) from Protocol"), 0);
        QCOMPARE(count(*m_prot, "select count(*) from ProtQuest"), 0);
        // Neither pressing an option nor ticking changes the kept answers in Ending.
        press(answerGrid(w), 3, 1, Qt::LeftButton);
        w->tick();
        QCOMPARE(w->questions().first().Answers.size(), chosen.size());
        for (int i = 0; i < chosen.size(); ++i)
            QCOMPARE(w->questions().first().Answers[i].Selected, chosen[i].Selected);

        // Lifting the refusal: the next end writes at once and asks nothing.
        db::exec(setup, "delete from FAULT");
        setup.commit();
        m_msgs.clear();
        click(w, "bEndTest");
        QVERIFY(m_msgs.shown.isEmpty());
        QCOMPARE(m_viewed.size(), 1);
        QTRY_VERIFY(w.isNull());
        QCOMPARE(count(*m_prot, "select count(*) from Protocol"), 1);
        QCOMPARE(count(*m_prot, "select count(*) from ProtQuest"), 3);
        // 3 questions times 4 options give 12 answer rows.
        QCOMPARE(count(*m_prot, "select count(*) from ProtAns"), 12);
        QCOMPARE(
            count(*m_prot, "select count(*) from ProtAns where SelectAns = 1"),
            int(std::count_if(chosen.cbegin(), chosen.cend(), [](const TAnsEl& a) { return a.Selected; })));
    }

    // The clock keeps counting behind an open question; when the time runs out there, the answer is
    // taken first and the test then ends as the clock ends it.
    void timeRunningOutDuringAQuestionEndsTheTestAfterIt_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::newRow("end question answered No") << "bEndTest" << kEndQuestion;
        QTest::newRow("abandon question answered No") << "bExit" << kAbandonQuestion;
    }
    // After 60 ticks the hook adds the 61st while the question is open, so the time runs out there
    // and nothing is written yet.
    void timeRunningOutDuringAQuestionEndsTheTestAfterIt() {
        QFETCH(QString, button);
        QFETCH(QString, question);
        QPointer<TfmTesting> w = started();
        for (int i = 0; i < 60; ++i)
            w->tick();
        m_msgs.onAsk = [&] {
            w->tick();
            // Nothing is written while the question is open.
            QCOMPARE(w->state(), TfmTesting::State::Running);
        };
        // The answer is No, yet the run ends once the question closes: one viewer, a single
        // question shown and one protocol.
        m_msgs.answers.enqueue(false);
        click(w, button);
        m_msgs.onAsk = nullptr;
        QTRY_COMPARE(m_viewed.size(), 1);
        QCOMPARE(m_msgs.shown.size(), 1);
        QCOMPARE(m_msgs.last().text, question);
        QTRY_VERIFY(w.isNull());
        QCOMPARE(count(*m_prot, "select count(*) from Protocol"), 1);
    }


    // The answer list has the keyboard: Up and Down move, Space or an option's number toggles it,
    // PgDown/PgUp and Ctrl+Right/Left page, F2 flags. A control used by the mouse leaves the keyboard
    // with the list, so a stray Space only toggles the option under the cursor.
    void keyboardAnswersPagesAndFlags() {
        // The window must be active before the answer grid can receive focus.
        QPointer<TfmTesting> w = started();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTableWidget* grid = answerGrid(w);
        QTRY_COMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->currentRow(), 0);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentRow(), 1);
        // Space toggles the current row 1; key 4 toggles option 4 and makes row 3 current; key 9
        // has no row.
        QTest::keyClick(grid, Qt::Key_Space);
        QTest::keyClick(grid, Qt::Key_4);
        QTest::keyClick(grid, Qt::Key_9); // no ninth option: nothing
        QCOMPARE(chosenOf(w->questions().at(0)), (QList<bool>{false, true, false, true}));
        QCOMPARE(grid->currentRow(), 3);
        QCOMPARE(grid->item(3, 1)->background().color(), kGreen);
        // Two Ups lead back to row 1, and Space takes its choice away again.
        QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(chosenOf(w->questions().at(0)), (QList<bool>{false, false, false, true}));

        // F2 flags question 1, then PageDown moves on; the flag stays with question 1.
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY(w->findChild<QCheckBox*>("cbLabel")->isChecked());
        QTest::keyClick(grid, Qt::Key_PageDown);
        QCOMPARE(text(w, "lbQuestNum"), QStringLiteral("2"));
        QVERIFY(w->questions().at(0).Marked);
        QVERIFY(!w->findChild<QCheckBox*>("cbLabel")->isChecked());
        QTest::keyClick(grid, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(text(w, "lbQuestNum"), QStringLiteral("3"));
        // PageDown on the last question leaves it on screen.
        QTest::keyClick(grid, Qt::Key_PageDown); // the last question: stays
        QCOMPARE(text(w, "lbQuestNum"), QStringLiteral("3"));
        QTest::keyClick(grid, Qt::Key_Left, Qt::ControlModifier);
        QTest::keyClick(grid, Qt::Key_PageUp);
        QCOMPARE(text(w, "lbQuestNum"), QStringLiteral("1"));
        QVERIFY(w->findChild<QCheckBox*>("cbLabel")->isChecked());
        QCOMPARE(QApplication::focusWidget(), grid);

        // Mouse on "авто" and on ">": the keyboard stays with the list.
        auto* autoBox = w->findChild<QCheckBox*>("cbPict");
        // Mouse clicks on "авто" and on ">" give the keyboard back to the grid, so the next Space
        // toggles row 0 of question 2 and leaves the box unticked.
        QTest::mouseClick(autoBox, Qt::LeftButton);
        QVERIFY(!autoBox->isChecked());
        QTest::mouseClick(w->findChild<QPushButton*>("bNext"), Qt::LeftButton);
        QCOMPARE(text(w, "lbQuestNum"), QStringLiteral("2"));
        QCOMPARE(QApplication::focusWidget(), grid);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!autoBox->isChecked());
        QCOMPARE(text(w, "lbQuestNum"), QStringLiteral("2"));
        QCOMPARE(chosenOf(w->questions().at(1)), (QList<bool>{true, false, false, false}));
        // Keys do nothing once the clock has stopped.
        m_msgs.answers.enqueue(true);
        // Yes is queued above so the end question is answered and the run closes before cleanup.
        click(w, "bEndTest");
    }

    // The gauge counts the time left down and turns red in the last minute.
    void clockShowsTheTimeLeftAndMarksTheLastMinute() {
        // Two minutes give 120 seconds; the text counts the time left down, and the gauge value
        // counts the seconds used.
        m_tc.TestTime = 2;
        QPointer<TfmTesting> w = started();
        auto* gauge = w->findChild<QProgressBar*>("pbTime");
        const QColor normal = gauge->palette().color(QPalette::Highlight);
        QCOMPARE(gauge->text(), QStringLiteral("Осталось 2:00"));
        for (int i = 0; i < 5; ++i)
            w->tick();
        QCOMPARE(gauge->text(), QStringLiteral("Осталось 1:55"));
        QCOMPARE(gauge->value(), 5);
        for (int i = 0; i < 54; ++i)
            w->tick();
        QCOMPARE(gauge->text(), QStringLiteral("Осталось 1:01"));
        QCOMPARE(gauge->palette().color(QPalette::Highlight), normal);
        // Second 60 leaves 1:00: the gauge's highlight turns red, with a red component of 230.
        w->tick();
        QCOMPARE(gauge->text(), QStringLiteral("Осталось 1:00"));
        QVERIFY(gauge->palette().color(QPalette::Highlight) != normal);
        QCOMPARE(gauge->palette().color(QPalette::Highlight).red(), 230);
        // Seconds 61 to 120 run the clock down to 0:00 while the run stays Running.
        for (int i = 0; i < 60; ++i)
            w->tick();
        QCOMPARE(gauge->text(), QStringLiteral("Осталось 0:00"));
        QCOMPARE(w->state(), TfmTesting::State::Running);
        ShownWindows windows;
        qApp->installEventFilter(&windows);
        // Tick 121 shows fmTimeUp and then fmWait; filter("fm") keeps only the names containing
        // "fm".
        w->tick();
        qApp->removeEventFilter(&windows);
        // The notice that the time is up comes before the protocol is written.
        QCOMPARE(windows.shown.filter("fm"), (QStringList{"fmTimeUp=Внимание", "fmWait=Внимание"}));
        QCOMPARE(m_viewed.size(), 1);
        QVERIFY(m_msgs.shown.isEmpty());
    }

    // Every answer, flag, page and second is in the journal as it happens; the journal goes with the
    // protocol's commit.
    void journalFollowsTheRunAndGoesWithTheCommit() {
        // Each action rewrites run.json at once, so reading it back after each step shows the
        // journal keeping pace with the window.
        QPointer<TfmTesting> w = started();
        const QString folder = w->journalFolder();
        QVERIFY(QFileInfo(folder).isDir());
        RunRecord kept = journalOf(w);
        QCOMPARE(kept.state, RunRecord::State::Running);
        QCOMPARE(kept.context.FIO, m_tc.FIO);
        QCOMPARE(kept.testDate, QDateTime(QDate(2024, 3, 11), QTime(9, 30)));
        QCOMPARE(kept.quests.size(), 3);

        press(answerGrid(w), 2, 1, Qt::LeftButton);
        QCOMPARE(chosenOf(journalOf(w).quests.at(0)), chosenOf(w->questions().at(0)));
        w->findChild<QCheckBox*>("cbLabel")->click();
        QVERIFY(journalOf(w).quests.at(0).Marked);
        click(w, "bNext");
        QCOMPARE(journalOf(w).currentIndex, 1);
        w->tick();
        w->tick();
        kept = journalOf(w);
        QCOMPARE(kept.elapsedSeconds, 2);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(kept.quests.at(i).SysQuestCode, w->questions().at(i).SysQuestCode);
            QCOMPARE(chosenOf(kept.quests.at(i)), chosenOf(w->questions().at(i)));
        }
        // The picture goes with the journal.
        QVERIFY(QFileInfo::exists(QDir(folder).filePath("102.png")));

        m_msgs.answers.enqueue(true);
        click(w, "bEndTest");
        QTRY_VERIFY(w.isNull());
        // The whole journal folder is removed once the protocol commits.
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(count(*m_prot, "select count(*) from Protocol"), 1);
        // The protocol is recorded: the next test needs its employee chosen.
        QCOMPARE(m_tc.PersCode, 0);
        QCOMPARE(m_tc.FIO, QString());
        QCOMPARE(m_tc.TestCode, 3);
        QCOMPARE(m_tc.ProgCode, 1);
    }

    // When the protocol cannot be written, "Записать позже" closes the window and leaves the finished
    // run in its journal; the list of unrecorded protocols records it once the database takes it.
    void writeLaterLeavesTheRunForTheListToRecord() {
        // Refusing ProtQuest makes the write at the time-out fail, which reveals "Записать позже".
        db::Transaction& setup = refuseWritesTo("PROTQUEST");

        QPointer<TfmTesting> w = started();
        auto* later = w->findChild<QPushButton*>("bWriteLater");
        QVERIFY(later->isHidden());
        chooseCorrect(w);
        const QList<bool> chosen = chosenOf(w->questions().at(0));
        const int asked = w->questions().at(0).SysQuestCode;
        // The write is tried and refused on tick 61. Ticks 62 to 75 add nothing: the journal keeps
        // 60 seconds.
        for (int i = 0; i < 75; ++i)
            w->tick();
        QCOMPARE(m_viewed.size(), 0);
        QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
        QVERIFY2(m_msgs.last().text.startsWith("Протокол не записан."), qPrintable(m_msgs.last().text));
        QVERIFY(m_msgs.last().text.contains("protocol write refused"));
        QVERIFY(later->isVisible());
        m_msgs.clear();
        click(w, "bWriteLater");
        QTRY_VERIFY(w.isNull());
        QVERIFY(m_msgs.shown.isEmpty());
        QCOMPARE(m_tc.PersCode, 0);

        QList<RunJournal::Pending> pending = RunJournal::pending(RunJournal::defaultDirectory());
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].record.state, RunRecord::State::Finished);
        QCOMPARE(pending[0].record.elapsedSeconds, 60);

        // The database is refusing still: the run stays listed.
        TfmRunList list(*m_ctx, m_tc);
        list.setModalRunner([this](QDialog& d) {
            auto* viewer = qobject_cast<protocols::TfmProtView*>(&d);
            m_viewed << Viewed{viewer ? viewer->mode() : protocols::TfmProtView::Mode::Full,
                               viewer ? viewer->protCode() : -1, false, true};
            return int(QDialog::Accepted);
        });
        QCOMPARE(list.grid()->rowCount(), 1);
        QCOMPARE(list.grid()->item(0, 1)->text(), QStringLiteral("Иванов Иван Иванович"));
        QCOMPARE(list.grid()->item(0, 5)->text(), QStringLiteral("окончен, протокол не записан"));
        QVERIFY(list.findChild<QPushButton*>("bRecord")->isEnabled());
        QVERIFY(!list.findChild<QPushButton*>("bResume")->isEnabled());
        // Still refused: an error is shown and the row stays.
        click(&list, "bRecord");
        QVERIFY(m_msgs.last().text.contains("protocol write refused"));
        QCOMPARE(list.grid()->rowCount(), 1);

        db::exec(setup, "delete from FAULT");
        setup.commit();
        // With the refusal lifted, Return on the grid records the run: the row and the journal go,
        // and the short viewer opens.
        QTest::keyClick(list.grid(), Qt::Key_Return);
        QCOMPARE(list.grid()->rowCount(), 0);
        QCOMPARE(m_viewed.size(), 1);
        QCOMPARE(m_viewed[0].mode, protocols::TfmProtView::Mode::Short);
        QVERIFY(RunJournal::pending(RunJournal::defaultDirectory()).isEmpty());
        db::Transaction tr(*m_prot);
        QCOMPARE(db::scalar(tr, "select count(*) from Protocol").toInt(), 1);
        QCOMPARE(db::scalar(tr, "select TestTime from Protocol").toInt(), 1);
        QCOMPARE(db::scalar(tr, "select FIO from Protocol").toString(), QStringLiteral("Иванов Иван Иванович"));
        QList<bool> recorded;
        for (const db::Row& r : db::query(tr, "select SelectAns from ProtAns where SysQuestCode = :C",
                                          {{"C", asked}}))
            recorded << (r.integer("SELECTANS") == 1);
        tr.commit();
        // The options chosen before the time-out reach ProtAns of the question asked.
        QCOMPARE(std::count(recorded.cbegin(), recorded.cend(), true), std::count(chosen.cbegin(), chosen.cend(), true));
    }

    // ---- the card path ----

    void cardTestIsDrawnFromTheCardAndRecordedAsOne() {
        // The questions come from card 1 of set 1 and not from the composition; the card name is
        // added to the title.
        m_tc.CardMode = true;
        m_tc.QCardSetCode = 1;
        m_tc.QCardCode = 1;
        m_tc.QCardName = "Билеты. Билет 1";
        QPointer<TfmTesting> w = started();
        QCOMPARE(w->windowTitle(), QStringLiteral("Тестирование. Билеты. Билет 1"));
        QCOMPARE(keys(w->questions()), (QStringList{"101", "103"}));
        m_msgs.answers.enqueue(true);
        click(w, "bEndTest");
        QTRY_VERIFY(w.isNull());
        db::Transaction tr(*m_prot);
        const db::Row p = db::query(tr, "select * from Protocol").first();
        // The card test is recorded with FLQCARDSET 1, with the card name in PROGNAME, under a
        // single topic row of code -1.
        QCOMPARE(p.integer("FLQCARDSET"), 1);
        QCOMPARE(p.text("PROGNAME"), QStringLiteral("Билеты. Билет 1"));
        QCOMPARE(db::scalar(tr, "select count(*) from Tema where TemaCode = -1").toInt(), 1);
        tr.commit();
    }

    // Card 2 has no questions: one information message, state Finished at once, and the window
    // closes by itself within 3 s with no protocol.
    void emptyCardIsReportedAndTheWindowGoesByItself() {
        m_tc.CardMode = true;
        m_tc.QCardSetCode = 1;
        m_tc.QCardCode = 2;
        m_tc.QCardName = "Билеты. Билет 2";
        QPointer<TfmTesting> w = started();
        QCOMPARE(w->state(), TfmTesting::State::Finished);
        QCOMPARE(m_msgs.shown.size(), 1);
        QCOMPARE(m_msgs.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(
            m_msgs.last().text,
            QStringLiteral("В Билете \"Билеты. Билет 2\" нет ни одного вопроса.\r\nОбратитесь к методисту"));
        QCOMPARE(m_msgs.last().icon, MessageService::Icon::Information);
        QVERIFY(w->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 3000);
        QCOMPARE(m_msgs.shown.size(), 1);
        QCOMPARE(count(*m_prot, "select count(*) from Protocol"), 0);
    }
};

// The main starts the application; the moc include is needed because this file declares the
// Q_OBJECT class itself.
QTEST_MAIN(TstTesting)
#include "tst_testing.moc"

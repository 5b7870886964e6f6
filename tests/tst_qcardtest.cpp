// Card tests at the testing station over a real bank and protocol database: the draw of a card, the
// card window's fresh choices, its refusals and next-date controls, and a card run to its protocol
// (or to no protocol for a card without questions).
#include "WidgetDriver.h"
#include "AppContext.h"
#include "RecordingMessages.h"
#include "RowSet.h"
#include "Statement.h"
#include "TestDatabases.h"
#include "protocols/TfmProtView.h"
#include "testdesk/core/CardDraw.h"
#include "testdesk/core/NextDate.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmQCardSet.h"
#include "testdesk/ui/TfmTesting.h"
#include "tst_testdesk_fixtures.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace testdesk;

namespace {

// A fixed date and time for the test, so that the next date and the protocol's CURDATE can be
// compared exactly. Tests type it into dtDate rather than using the clock.
const QDateTime kTestDate(QDate(2024, 3, 11), QTime(9, 30));

// Returns the label's text, or a marker that names the missing label. A missing label then fails a
// QCOMPARE against an expected empty string, instead of passing or dereferencing null.
QString text(QWidget* window, const char* name) {
    auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// A testing type as the picker leaves it.
TestingType examType(bool showNextDate) {
    // TestCode and TestType are 1, and NextDateYears is 1. That year is why tests expect
    // CalcNextDateTime(1, date) once this type is picked, both in the window and in the protocol's
    // NEXTDATE. showNextDate decides whether the picked type reveals dtNextDate.
    TestingType t;
    t.TestCode = 1;
    t.TestType = 1;
    t.TestName = QStringLiteral("Экзамен");
    t.Ex = 0.9;
    t.Good = 0.75;
    t.Satisf = 0.6;
    t.TestTime = 10;
    t.NextDateYears = 1;
    t.ShowNextDate = showNextDate;
    return t;
}

} // namespace

// initTestCase builds the bank once for every slot: set 1 with cards 1 and 2, set 2 with card 7
// alone, and set 3 with no cards. Each slot gets a fresh protocol database, temporary folder,
// context and data module in init(), and loses them in cleanup().
class TstQCardTest : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    // Shared bank connection, created in initTestCase and kept for the whole run.
    std::unique_ptr<db::Connection> m_bank;
    // Replaced in every init(), so each slot's protocol count starts from an empty protocol
    // database.
    std::unique_ptr<db::Connection> m_prot;
    // Holds the INI path, the run journal folder and both context folders; recreated per slot, so
    // nothing a slot writes reaches the next one.
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Records every message shown and supplies queued answers to questions. A question asked with
    // no queued answer lands in unexpectedQuestions, which cleanup() requires to be empty.
    RecordingMessages m_msgs;
    std::unique_ptr<AppContext> m_ctx;
    // Built from *m_ctx in init(); cleanup() resets it before m_ctx, the reverse of the order of
    // construction.
    std::unique_ptr<Tdm> m_dm;
    // Counts slots, so that each protocol database gets its own file name: cardtest-prot1.fdb,
    // cardtest-prot2.fdb and so on.
    int m_n = 0;
    // What the pickers choose when they are pressed.
    TestingType m_type = examType(true);
    // Pressing bPers copies this into the test context. Its FIO is what lbFIO and the protocol's
    // FIO column are compared with.
    protocols::EmployeeChoice m_person{7, QStringLiteral("Иванов Иван Иванович"), QStringLiteral("Завод"),
                                       QStringLiteral("Слесарь")};

    // The card window over the data module's list, opened as the main window opens it, with pickers
    // that choose m_type and m_person.
    QPointer<TfmQCardSet> window() {
        // The set list is opened before the window is built over it. The run test later checks
        // that the list is closed again once the window is gone.
        m_dm->dstQCardSet().open();
        TestContext& tc = m_dm->testContext();
        // The window is created with new and handed back as a QPointer, so a test can see the
        // window delete itself. Each picker assigns only the TestingType or EmployeeChoice base
        // part of the TestContext, leaving the rest of the context as it was; the third picker is
        // left empty.
        return new TfmQCardSet(*m_ctx, tc, m_dm->dstQCardSet(),
                               {[this, &tc](QWidget*) { static_cast<TestingType&>(tc) = m_type; },
                                [this, &tc](QWidget*) { static_cast<protocols::EmployeeChoice&>(tc) = m_person; },
                                {}});
    }

    // The cards of set 1 in the order the database returns them.
    QList<int> cardOrder() {
        // Reads in its own transaction and commits. The query has no ORDER BY, so the test relies
        // on the draw indexing this same order when a scripted position is turned into a card
        // code.
        db::Transaction tr(*m_bank);
        QList<int> order;
        // Columns are read back by their upper-case names, whatever case the select used.
        for (const db::Row& r : db::query(tr, "Select QCardCode,  QCardName from QCard where QCardSetCode= 1"))
            order << r.integer("QCARDCODE");
        tr.commit();
        return order;
    }

    // The checks of a window just opened: nothing chosen, no next date, the next date three years on.
    void checkFreshWindow(QPointer<TfmQCardSet> w) {
        // The helper deletes the window itself at the end, so callers pass a window they do not
        // delete.
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Выбор комплекта билетов"));
        QCOMPARE(text(w, "lbTitle"), QString());
        QCOMPARE(text(w, "lbFIO"), QString());
        QVERIFY(w->findChild<QDateEdit*>("dtNextDate")->isHidden());
        const QDateTime date = w->findChild<QDateTimeEdit*>("dtDate")->dateTime();
        // Before any type is picked, the hidden next date sits three years after dtDate, whatever
        // the date is.
        QCOMPARE(w->findChild<QDateEdit*>("dtNextDate")->date(), CalcNextDateTime(3, date).date());
        delete w.data();
    }


  private slots:
    void initTestCase() {
        // The bank is created once. Nothing in these tests writes to it, so every slot sees the
        // same sets and cards.
        m_bank = m_dbs.createBank(QStringLiteral("cardtest.fdb"));
        db::Transaction& tr = m_bank->defaultTransaction();
        BankRows b(tr);
        b.topic(1, 0, "Общие требования");
        b.doc(10, 0, "Инструкция А");
        // Three questions, 101, 102 and 103, in topic 1 and document 10; they are later placed on
        // cards.
        b.question(101, 0, 1, 0, 10, 0, "1100");
        b.question(102, 0, 1, 0, 10, 0, "0100");
        b.question(103, 0, 1, 0, 10, 0, "1000");
        // Set names feed the drawn card's name: drawing card 2 of set 1 gives "Билеты. Билет 2".
        for (const auto& [code, name] : {std::pair{1, "Билеты"}, {2, "Одиночный"}, {3, "Пустой"}})
            db::exec(tr, "insert into QCARDSET (QCardSetCode, QCardSetName) values (:C, :N)",
                     {{"C", code}, {"N", QString::fromUtf8(name)}});
        // Cards 1 and 2 go in set 1 and card 7 in set 2. Set 3 gets none, which makes the refusal
        // and no-draw cases.
        for (const auto& [set, card] : {std::pair{1, 1}, {1, 2}, {2, 7}})
            db::exec(tr, "insert into QCARD (QCardSetCode, QCardCode, QCardName) values (:S, :C, :N)",
                     {{"S", set}, {"C", card}, {"N", QStringLiteral("Билет %1").arg(card)}});
        // Card 1 holds questions 101 and 103 and card 7 holds 102. Card 2 gets no lines, so it is
        // the "card without questions" of the run test.
        b.card(1, 1, 101, 0);
        b.card(1, 1, 103, 0);
        b.card(2, 7, 102, 0);
        tr.commit();
    }

    void init() {
        // Clears recorded messages and queued answers, and puts the picker's choice back to a type
        // that shows the next date, because theNextDateFollowsTheTestingType changes m_type.
        m_msgs = RecordingMessages();
        m_type = examType(true);
        m_tmp = std::make_unique<QTemporaryDir>();
        // Points the run journals at a "runs" folder inside this slot's temporary folder.
        qputenv("ZELV_RUN_JOURNALS", QDir(m_tmp->path()).filePath("runs").toUtf8());
        // ++m_n runs before the name is built, so the first slot uses cardtest-prot1.fdb.
        m_prot = m_dbs.createProt(QStringLiteral("cardtest-prot%1.fdb").arg(++m_n));
        // Both folders and the INI file lie in the temporary folder, so the context reads and
        // writes nothing outside it.
        m_ctx = std::make_unique<AppContext>(ProgramKind::Testdesk, m_tmp->path(), m_tmp->path(),
                                             QDir(m_tmp->path()).filePath("program.INI"), &m_msgs);
        m_ctx->DB_BTZ().setParams(TestDatabases::params(m_bank->databaseName()));
        m_ctx->DB_Prot().setParams(TestDatabases::params(m_prot->databaseName()));
        // Only the bank is opened here. The protocol database gets its parameters but is not
        // opened by the test.
        m_ctx->DB_BTZ().open();
        m_dm = std::make_unique<Tdm>(*m_ctx);
    }
    void cleanup() {
        // Leftover dialogs go first. Then any question the code asked without a queued answer
        // fails the slot, with all such questions listed.
        deleteLeftoverDialogs();
        QVERIFY2(m_msgs.unexpectedQuestions.isEmpty(), qPrintable(m_msgs.unexpectedQuestions.join("; ")));
        m_dm.reset();
        m_ctx.reset();
        m_prot.reset();
    }

    // ---- the draw ----

    void theCardIsTheOneAtTheDrawnPosition_data() {
        // set is the card set drawn from. drawn is the position the scripted random returns. cards
        // is the bound the draw is expected to ask for.
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("setName");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<int>("cards");
        QTest::newRow("a set of one card always gives it") << 2 << "Одиночный" << 0 << 1;
        QTest::newRow("the first of two") << 1 << "Билеты" << 0 << 2;
        QTest::newRow("the second of two") << 1 << "Билеты" << 1 << 2;
    }
    void theCardIsTheOneAtTheDrawnPosition() {
        QFETCH(int, set);
        QFETCH(QString, setName);
        QFETCH(int, drawn);
        QFETCH(int, cards);
        // The scripted source returns drawn and records in asked every bound it is given.
        ScriptedRandom random{drawn};
        const std::optional<DrawnCard> card = drawQCard(m_ctx->DB_BTZ().defaultTransaction(), set, setName, random);
        QVERIFY(card);
        // Exactly one request, with the set's card count as the bound: 1 for set 2 and 2 for set
        // 1.
        QCOMPARE(random.asked, QList<int>{cards});
        // Set 2's only card is 7. For set 1, the position is mapped through the order the database
        // returns.
        const int expected = set == 2 ? 7 : cardOrder().at(drawn);
        QCOMPARE(card->QCardCode, expected);
        // The drawn name joins the set name and the card name with ". ".
        QCOMPARE(card->QCardName, setName + QStringLiteral(". Билет %1").arg(expected));
    }

    void aSetWithoutCardsDrawsNone() {
        ScriptedRandom random;
        // Set 3 has no cards: no card comes back, and the random source is never consulted.
        QVERIFY(!drawQCard(m_ctx->DB_BTZ().defaultTransaction(), 3, QStringLiteral("Пустой"), random));
        QVERIFY(random.asked.isEmpty());
    }

    // ---- the window ----

    void theWindowStartsFromAFreshChoice() {
        // The context is preloaded with a type and an employee, to prove that opening the window
        // wipes both.
        TestContext& tc = m_dm->testContext();
        static_cast<TestingType&>(tc) = examType(true);
        static_cast<protocols::EmployeeChoice&>(tc) = m_person;
        checkFreshWindow(window());
        // TestCode, PersCode and FIO are back to zero and empty after the window opens.
        QCOMPARE(tc.TestCode, 0);
        QCOMPARE(tc.PersCode, 0);
        QCOMPARE(tc.FIO, QString());
    }
    void theNextDateFollowsTheTestingType() {
        QPointer<TfmQCardSet> w = window();
        // Shown so that isVisible() can report true: it is false for any widget whose window is
        // hidden.
        w->show();
        auto* date = w->findChild<QDateTimeEdit*>("dtDate");
        auto* next = w->findChild<QDateEdit*>("dtNextDate");
        date->setDateTime(kTestDate);
        // The picker assigns m_type, whose NextDateYears of 1 moves the next date to one year
        // after kTestDate.
        click(w, "bTestType");
        QCOMPARE(text(w, "lbTitle"), QStringLiteral("Экзамен"));
        QVERIFY(next->isVisible());
        QCOMPARE(next->date(), CalcNextDateTime(1, kTestDate).date());
        // The test date moves the next date until the next date is set by hand.
        date->setDateTime(kTestDate.addDays(10));
        QCOMPARE(next->date(), CalcNextDateTime(1, kTestDate.addDays(10)).date());
        // A hand-set next date is kept: moving the test date back afterwards leaves it at
        // 2030-01-01.
        next->setDate(QDate(2030, 1, 1));
        date->setDateTime(kTestDate);
        QCOMPARE(next->date(), QDate(2030, 1, 1));
        // A type without a next date hides it.
        m_type = examType(false);
        click(w, "bTestType");
        QVERIFY(next->isHidden());
        QVERIFY(w->findChild<QLabel*>("lbNextDate")->isHidden());
        delete w.data();
    }

    void aTestIsRefusedUntilEverythingIsChosen_data() {
        QTest::addColumn<bool>("type");
        QTest::addColumn<bool>("person");
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("message");
        // The first missing choice is the one reported: no type, then no employee, then an empty
        // set. In the empty-set case the set's name is quoted in the message.
        QTest::newRow("no testing type") << false << true << 1 << "Выберите ТИП ТЕСТИРОВАНИЯ";
        QTest::newRow("no employee") << true << false << 1 << "Выберите ТЕСТИРУЕМОГО";
        QTest::newRow("a set without cards") << true << true << 3 << "В комплекте \"Пустой\" нет ни одного билета";
    }
    void aTestIsRefusedUntilEverythingIsChosen() {
        QFETCH(bool, type);
        QFETCH(bool, person);
        QFETCH(int, set);
        QFETCH(QString, message);
        QPointer<TfmQCardSet> w = window();
        bool ran = false;
        // Any modal dialog opened through the window sets ran. A refused test must open none.
        w->setModalRunner([&ran](QDialog&) {
            ran = true;
            return 0;
        });
        if (type)
            click(w, "bTestType");
        if (person)
            click(w, "bPers");
        QCOMPARE(text(w, "lbFIO"), person ? m_person.FIO : QString());
        // Selects the set in the window's own list, since bTest acts on the current set row.
        QVERIFY(w->rows().locate({{"QCARDSETCODE", set}}));
        click(w, "bTest");
        // Exactly one message, an information box headed "Внимание", and the window survives the
        // refusal.
        QCOMPARE(m_msgs.shown.size(), 1);
        QCOMPARE(m_msgs.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(m_msgs.last().text, message);
        QCOMPARE(m_msgs.last().icon, MessageService::Icon::Information);
        QVERIFY(!ran);
        QVERIFY(w);
        delete w.data();
    }

    // The card drawn is run and recorded as a card; a card without questions records nothing. Either
    // way the window goes when the run does, and takes the list of sets with it.
    void theDrawnCardIsRunAndRecorded_data() {
        QTest::addColumn<int>("card");
        QTest::addColumn<int>("protocols");
        QTest::newRow("a card with questions") << 1 << 1;
        QTest::newRow("a card without questions") << 2 << 0;
    }
    void theDrawnCardIsRunAndRecorded() {
        QFETCH(int, card);
        QFETCH(int, protocols);
        QPointer<TfmQCardSet> w = window();
        // The scripted source returns the card's position in set 1. Card 1 or card 2 is therefore
        // the one drawn; int() converts the qsizetype from indexOf.
        w->setRandomSource(std::make_unique<ScriptedRandom>(std::initializer_list<int>{int(cardOrder().indexOf(card))}));
        QStringList shown;
        QList<int> asked;
        // The employee ends the run at once; the run of an empty card goes by itself.
        const std::function<void(TfmTesting&)> drive = [&](TfmTesting& run) {
            run.setManualClock(true);
            run.setModalRunner([&](QDialog& viewer) {
                shown << viewer.objectName();
                return 0;
            });
            // alive turns null when the testing window deletes itself, which is how the end of the
            // run is detected.
            QPointer<TfmTesting> alive = &run;
            run.show();
            // The run changes state only after it is shown, so the test waits for it to leave
            // NotStarted before reading its title and questions.
            QTRY_VERIFY(run.state() != TfmTesting::State::NotStarted);
            shown << run.windowTitle();
            for (const TQuestEl& q : run.questions())
                asked << q.SysQuestCode;
            // Only a run still Running needs ending. A run whose card has no questions has already
            // left that state by itself.
            if (run.state() == TfmTesting::State::Running) {
                // Answers the end-of-test confirmation with yes before bEndTest is clicked.
                m_msgs.answers.enqueue(true); // "Вы уверены, что хотите окончить тестирование?"
                click(&run, "bEndTest");
            }
            QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 3000);
        };
        // Each dialog is recorded as object name and title; only a TfmTesting is driven, any other
        // dialog just returns 0.
        w->setModalRunner([&](QDialog& d) {
            shown << d.objectName() + u'=' + d.windowTitle();
            if (auto* run = qobject_cast<TfmTesting*>(&d))
                drive(*run);
            return 0;
        });
        w->findChild<QDateTimeEdit*>("dtDate")->setDateTime(kTestDate);
        click(w, "bTestType");
        click(w, "bPers");
        QVERIFY(w->rows().locate({{"QCARDSETCODE", 1}}));
        // Queued before bTest, so that the readiness question, which is the first message shown,
        // is answered yes.
        m_msgs.answers.enqueue(true); // "Вы готовы начать тестирование?"
        click(w, "bTest");
        // The card window deletes itself once the run is over; the next line checks it also closed
        // the set list.
        QTRY_VERIFY(w.isNull());
        QVERIFY(!m_dm->dstQCardSet().isOpen());

        const QString cardName = QStringLiteral("Билеты. Билет %1").arg(card);
        const TestContext& tc = m_dm->testContext();
        // The context keeps the card-mode flag, the set, the card and the card's full name after
        // the run.
        QCOMPARE(tc.CardMode, true);
        QCOMPARE(tc.QCardSetCode, 1);
        QCOMPARE(tc.QCardCode, card);
        QCOMPARE(tc.QCardName, cardName);
        QCOMPARE(m_msgs.shown.first().text, QStringLiteral("Вы готовы начать тестирование?"));
        db::Transaction tr(*m_prot);
        // One protocol row for card 1, none for card 2.
        QCOMPARE(db::scalar(tr, "select count(*) from Protocol").toInt(), protocols);
        if (protocols == 0) {
            // For an empty card, only the testing window and its title were recorded: no protocol
            // viewer. The last message names the card, and its lines end in \r\n.
            QCOMPARE(shown, (QStringList{"TfmTesting=Тестирование", "Тестирование. " + cardName}));
            QCOMPARE(m_msgs.last().text,
                     "В Билете \"" + cardName + "\" нет ни одного вопроса.\r\nОбратитесь к методисту");
            tr.commit();
            return;
        }
        QCOMPARE(shown, (QStringList{"TfmTesting=Тестирование", "Тестирование. " + cardName, "TfmProtView"}));
        // Sorted because only which questions were asked is checked, not their order.
        std::sort(asked.begin(), asked.end());
        QCOMPARE(asked, (QList<int>{101, 103}));
        // The protocol records set 1 and the card name as PROGNAME, with empty TEMATEXT.
        const db::Row p = db::query(tr, "select * from Protocol").first();
        QCOMPARE(p.integer("FLQCARDSET"), 1);
        QCOMPARE(p.text("PROGNAME"), cardName);
        QCOMPARE(p.text("TEMATEXT"), QString());
        // CURDATE is the typed kTestDate; NEXTDATE is one year on, from the picked type.
        QCOMPARE(p.value("CURDATE").toDateTime(), kTestDate);
        QCOMPARE(p.value("NEXTDATE").toDate(), CalcNextDateTime(1, kTestDate).date());
        QCOMPARE(p.text("FIO"), m_person.FIO);
        const db::Rows topics = db::query(tr, "select TemaCode, TemaLevel, TemaName from Tema");
        QCOMPARE(topics.size(), 1);
        // A card run records a single topic row, with code and level -1 and no name.
        QCOMPARE((QList<int>{topics[0].integer("TEMACODE"), topics[0].integer("TEMALEVEL")}), (QList<int>{-1, -1}));
        QCOMPARE(topics[0].text("TEMANAME"), QString());
        tr.commit();
    }
};

QTEST_MAIN(TstQCardTest)
#include "tst_qcardtest.moc"

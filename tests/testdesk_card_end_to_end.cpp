// A card set from the designer to a card test at the testing station, over the demo databases: a set
// is named in "Билеты", two cards are made in its card editor and given questions by double-clicks on
// the bank's questions; at the station "Выбрать билет" takes a testing type, an employee and the set,
// the second card is drawn and answered, and every row of the protocol is checked against the bank,
// its mark recomputed from the options recorded.
#include "GridDriver.h"
#include "DemoWriter.h"
#include "RowSet.h"
#include "Statement.h"
#include "bankcraft/core/CardSetEditor.h"
#include "bankcraft/ui/TfmQCard.h"
#include "bankcraft/ui/TfmQCardSet.h"
#include "protocols/TfmPersList.h"
#include "protocols/TfmProtView.h"
#include "testdesk/core/NextDate.h"
#include "testdesk/ui/TfmQCardSet.h"
#include "testdesk/ui/TfmTestType.h"
#include "testdesk/ui/TfmTesting.h"
#include "tst_demo_programs.h"
#include "tst_testdesk_fixtures.h"

#include <QDateTimeEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

namespace {

// The set name typed in the designer. At the station the card's name is this name, a dot, a space
// and the card name.
const QString kSet = QStringLiteral("Билеты по электробезопасности");
// Two card names, made in this order. The card editor numbers them 1 and 2, which the test checks.
const QStringList kCards = {QStringLiteral("Билет № 1. Общие требования"), QStringLiteral("Билет № 2. Допуск")};
// Where each card takes its questions from: a topic, a document of it, and how many of its questions.
struct Source {
    int topic;
    int doc;
    int count;
};
// Card 1 takes the first two questions of document 1 of topic 2. Card 2 takes the first three of
// document 2 of topic 1. Topics and documents are all at level 0.
const Source kSources[] = {{2, 1, 2}, {1, 2, 3}};
const int kTestType = 1; // "Экзамен по охране труда": the mark scale, 0.9, 0.75, 0.6; next test in a year
const QString kEmployee = QStringLiteral("Лебедева Анна Михайловна");
// The time set in the station's card set chooser. The protocol must store it unchanged, and the
// next test date is computed from it.
const QDateTime kTestDate(QDate(2024, 3, 11), QTime(9, 30));

// Presses and releases on column 1 of the row, the way a mouse click selects an option in the
// answer table.
void press(QTableWidget* t, int row) {
    const QRect rect = t->visualRect(t->model()->index(row, 1));
    QVERIFY2(rect.isValid(), "cell not laid out");
    QTest::mousePress(t->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, rect.center());
}

// Questions are matched by code and level together. Example: code 12 at level 0 gives 12/0.
QString key(int code, int level) {
    return QStringLiteral("%1/%2").arg(code).arg(level);
}

// The mark of the mark scale: the share of fully right questions against the thresholds, in order.
int markOf(double share, const db::Row& protocol) {
    // Example: with thresholds 0.9, 0.75 and 0.6, a share of 0.67 fails the first two and passes
    // the third, giving 3. Any share below 0.6 gives 2.
    return share >= protocol.number("EX") ? 5 : share >= protocol.number("GOOD") ? 4 : share >= protocol.number("SATISF") ? 3 : 2;
}

} // namespace

// One test slot drives both programs in turn over the same demo folder. m_tmp is handed to both
// programs and also holds the run journals folder.
class TestdeskCardEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir m_demo;
    QTemporaryDir m_tmp;

  private slots:
    void aCardSetMadeInTheDesignerIsTestedAtTheStation();
};

void TestdeskCardEndToEnd::aCardSetMadeInTheDesignerIsTestedAtTheStation() {
    // Writes the demo databases into m_demo, where both the designer and the station open them.
    demo::writeDemo(m_demo.path(), false);
    qputenv("ZELV_RUN_JOURNALS", m_tmp.filePath("runs").toUtf8());
    // ---- the designer ----
    demoprograms::Designer designer(m_demo.path(), m_tmp.path());
    bankcraft::Tdm& dm = designer.dm;
    bankcraft::TfmMain& main = designer.main;
    RecordingMessages& designerMessages = designer.messages;

    QStringList opened;
    // The new set's code, read from the set list after posting. It is used to find the set's cards
    // in the bank and to select the set at the station.
    int setCode = 0;
    QList<QStringList> onCards; // the questions put on each card, as code/level
    // Runs inside the card editor. For each card it inserts the card, selects the source topic and
    // document, double-clicks the first questions of that document and records them. It then
    // checks that the card's line count and its QCNT both equal the number put.
    const std::function<void(bankcraft::TfmQCard&)> makeCards = [&](bankcraft::TfmQCard& w) {
        w.show();
        bankcraft::CardSetEditor& e = w.editor();
        for (int c = 0; c < kCards.size(); ++c) {
            insertNamed(w, w.cardGrid(), kCards[c]);
            // The new card is the current row, with codes counting from 1 in insertion order.
            QCOMPARE(e.cards().value("QCARDCODE").toInt(), c + 1);
            const Source& from = kSources[c];
            QVERIFY(dm.dstTema().locate({{"TEMACODE", from.topic}, {"TEMALEVEL", 0}}));
            QVERIFY(e.documents().locate({{"DOCCODE", from.doc}, {"DOCLEVEL", 0}}));
            // The double-clicks below need at least that many rows in the question grid.
            QVERIFY(e.questions().count() >= from.count);
            QStringList put;
            for (int r = 0; r < from.count; ++r) {
                doubleClickRow(w.questionGrid(), r);
                // doubleClickRow first clicks the row, so the current question is the one just put
                // on the card. Its code and level are recorded for the comparison with the bank.
                put << key(e.questions().value("SYSQUESTCODE").toInt(), e.questions().value("SYSQUESTLEVEL").toInt());
            }
            onCards << put;
            QCOMPARE(e.lines().count(), from.count);
            QCOMPARE(e.cards().value("QCNT").toInt(), from.count);
        }
        click(&w, "bExit");
    };
    // Drives the designer's modal windows. The set list inserts the set and opens its card editor
    // with bEdit. The editor arrives here as the second modal window and is handled by makeCards.
    // After bEdit returns, the set's QCNT must equal the two cards made.
    const std::function<void(QDialog&)> driveDesigner = [&](QDialog& d) {
        opened << d.objectName();
        if (auto* sets = qobject_cast<bankcraft::TfmQCardSet*>(&d)) {
            sets->show();
            insertNamed(*sets, sets->grid(), kSet);
            setCode = sets->rows().value("QCARDSETCODE").toInt();
            click(sets, "bEdit");
            QCOMPARE(sets->rows().value("QCNT").toInt(), kCards.size());
            click(sets, "bExit");
        } else if (auto* cards = qobject_cast<bankcraft::TfmQCard*>(&d)) {
            QCOMPARE(cards->windowTitle(), "Формирование билетов в комплекте \"" + kSet + "\"");
            makeCards(*cards);
        }
    };
    main.setModalRunner([&](QDialog& d) {
        driveDesigner(d);
        return d.result();
    });
    // Runs the card-set menu item. Both windows must open, in that order, and no message may be
    // shown.
    QVERIFY(main.runItem(QStringLiteral("nCards")));
    QCOMPARE(opened, (QStringList{"TfmQCardSet", "TfmQCard"}));
    QVERIFY2(designerMessages.shown.isEmpty(), qPrintable(designerMessages.shown.value(0).text));
    QCOMPARE(onCards.size(), 2);
    main.close();

    // A separate connection reads what the designer committed, after its main window has closed.
    db::Connection bank(designer.ctx.DB_BTZ().params());
    bank.open();
    db::Transaction bankTr(bank);
    // Each card's stored questions must equal those put on it. Both lists are sorted before
    // comparing, since the query has no order.
    for (int c = 0; c < kCards.size(); ++c) {
        QStringList stored;
        for (const db::Row& r : db::query(bankTr, "select SysQuestCode, SysQuestLevel from QCardList where "
                                                  "QCardSetCode = :S and QCardCode = :C",
                                          {{"S", setCode}, {"C", c + 1}}))
            stored << key(r.integer("SYSQUESTCODE"), r.integer("SYSQUESTLEVEL"));
        stored.sort();
        QStringList put = onCards[c];
        put.sort();
        QCOMPARE(stored, put);
    }
    // The second card is drawn: its place among the set's cards as the database returns them.
    int secondAt = -1;
    // The position of card 2 in this unordered result is the value ScriptedRandom later gives the
    // station's draw.
    const db::Rows cardRows = db::query(bankTr, "Select QCardCode,  QCardName from QCard where QCardSetCode= :S",
                                        {{"S", setCode}});
    for (int i = 0; i < cardRows.size(); ++i)
        if (cardRows[i].integer("QCARDCODE") == 2)
            secondAt = i;
    QVERIFY(secondAt >= 0);
    // The testing type's bank row. The settings copied into the protocol are compared with it.
    const db::Row testType = db::query(bankTr, "select * from TestOpt where TestCode = :T", {{"T", kTestType}}).first();

    // ---- the testing station ----
    demoprograms::Station station(m_demo.path(), m_tmp.path());
    testdesk::TfmMain& desk = station.main;
    RecordingMessages& stationMessages = station.messages;
    // Each station modal window, recorded as name=title in the order opened.
    QStringList shown;
    int protCode = 0;
    // The options pressed for each question key. The protocol's SELECTANS and CORANS are checked
    // against it.
    QMap<QString, QSet<int>> chosen; // question -> AnsCodes chosen
    const QString cardName = kSet + ". " + kCards[1];
    // The manual clock and the seeded random source make the run repeatable. The state is polled
    // until the run has started.
    const std::function<void(testdesk::TfmTesting&)> answer = [&](testdesk::TfmTesting& run) {
        run.setManualClock(true);
        run.setRandomSource(std::make_unique<testdesk::SeededRandom>(14));
        run.show();
        QTRY_COMPARE(run.state(), testdesk::TfmTesting::State::Running);
        QCOMPARE(run.windowTitle(), "Тестирование. " + cardName);
        auto* sgAns = run.findChild<QTableWidget*>("sgAns");
        // Every question but the last is answered right; the last one with its wrong options only.
        for (int i = 0; i < run.questions().size(); ++i) {
            const testdesk::TQuestEl& q = run.questions().at(i);
            // right is false only for the last question. That question then gets exactly its
            // options whose Correct is not 1, so it cannot be fully right.
            const bool right = i + 1 < run.questions().size();
            QSet<int>& taken = chosen[key(q.SysQuestCode, q.SysQuestLevel)];
            for (int r = 0; r < q.Answers.size(); ++r)
                if ((q.Answers[r].Correct == 1) == right) {
                    press(sgAns, r);
                    taken << q.Answers[r].AnsCode;
                }
            // There is no bNext after the last question, because the test is ended from it.
            if (i + 1 < run.questions().size())
                click(&run, "bNext");
        }
        // 150 ticks of the manual clock. The protocol's TESTTIME below is compared with 2 for
        // them.
        for (int s = 0; s < 150; ++s)
            run.tick();
        stationMessages.answers.enqueue(true); // "Вы уверены, что хотите окончить тестирование?"
        click(&run, "bEndTest");
    };
    // Drives the station's modal windows. The chooser sets the date, opens the testing type and
    // employee lists through bTestType and bPers, selects the new set, and starts the test with a
    // scripted draw. The type and employee lists each locate their row and select it. The protocol
    // viewer only gives up the protocol code.
    const std::function<void(QDialog&)> driveStation = [&](QDialog& d) {
        shown << d.objectName() + u'=' + d.windowTitle();
        if (auto* cards = qobject_cast<testdesk::TfmQCardSet*>(&d)) {
            cards->show();
            cards->findChild<QDateTimeEdit*>("dtDate")->setDateTime(kTestDate);
            click(cards, "bTestType");
            click(cards, "bPers");
            QVERIFY(cards->rows().locate({{"QCARDSETCODE", setCode}}));
            // The scripted draw returns secondAt, so card 2 is the one tested.
            cards->setRandomSource(std::make_unique<ScriptedRandom>(std::initializer_list<int>{secondAt}));
            stationMessages.answers.enqueue(true); // "Вы готовы начать тестирование?"
            click(cards, "bTest");
        } else if (auto* types = qobject_cast<testdesk::TfmTestType*>(&d)) {
            QVERIFY(types->rows().locate({{"TESTCODE", kTestType}}));
            click(types, "bSelect");
        } else if (auto* people = qobject_cast<protocols::TfmPersList*>(&d)) {
            QVERIFY(people->rows().locate({{"FIO", kEmployee}}));
            click(people, "bSelect");
        } else if (auto* run = qobject_cast<testdesk::TfmTesting*>(&d)) {
            answer(*run);
        } else if (auto* viewer = qobject_cast<protocols::TfmProtView*>(&d)) {
            protCode = viewer->protCode();
        }
    };
    desk.setModalRunner([&](QDialog& d) {
        driveStation(d);
        return d.result();
    });
    // Choosing a card set opens five windows in order. Exactly two messages are recorded, and no
    // question goes without a scripted answer.
    click(&desk, "bSelectQCardSet");
    QCOMPARE(shown, (QStringList{"TfmQCardSet=Выбор комплекта билетов", "TfmTestType=Типы тестирования",
                                 "TfmPersList=Справочник сотрудников", "TfmTesting=Тестирование",
                                 "TfmProtView=Протокол"}));
    QVERIFY(stationMessages.unexpectedQuestions.isEmpty());
    QCOMPARE(stationMessages.shown.size(), 2);
    QVERIFY(protCode > 0);

    // ---- the protocol ----
    db::Connection protConn(station.ctx.DB_Prot().params());
    protConn.open();
    db::Transaction prot(protConn);
    const QVariantMap code{{"P", protCode}};
    const db::Row p = db::query(prot, "select * from Protocol where ProtCode = :P", code).first();
    QCOMPARE(p.value("CURDATE").toDateTime(), kTestDate);
    // A card test is recorded with FLQCARDSET 1, the set-and-card name in PROGNAME and an empty
    // TEMATEXT.
    QCOMPARE(p.integer("FLQCARDSET"), 1);
    QCOMPARE(p.text("PROGNAME"), cardName);
    QCOMPARE(p.text("TEMATEXT"), QString());
    QCOMPARE(p.text("TESTNAME"), testType.text("TESTNAME"));
    QCOMPARE(p.integer("TESTTYPE"), 1);
    // The scoring weights and the mark thresholds are copied from the testing type.
    for (const char* f : {"CORRECT", "WRONG", "MISSED", "EX", "GOOD", "SATISF"})
        QCOMPARE(p.number(f), testType.number(f));
    QCOMPARE(p.number("TESTTIME"), 2.0); // 150 seconds
    QCOMPARE(p.text("EXAMINER"), testType.text("EXAMINER"));
    QCOMPARE(p.integer("KEEPQUEST"), testType.integer("KEEPQUEST"));
    QCOMPARE(p.integer("SHOWANSCNT"), testType.integer("SHOWANSCNT"));
    QCOMPARE(p.integer("SHOWNEXTDATE"), 1);
    // Recomputed with CalcNextDateTime from the type's NEXTDATE and the test time. Only the date
    // part is compared.
    QCOMPARE(p.value("NEXTDATE").toDate(), testdesk::CalcNextDateTime(testType.number("NEXTDATE"), kTestDate).date());
    QCOMPARE(p.integer("QUESTCNT"), onCards[1].size());
    QCOMPARE(p.text("FIO"), kEmployee);
    // A card test gets one topic row, with code and level -1 and an empty name.
    const db::Rows topics = db::query(prot, "select * from Tema where ProtCode = :P", code);
    QCOMPARE(topics.size(), 1);
    QCOMPARE(key(topics[0].integer("TEMACODE"), topics[0].integer("TEMALEVEL")), QStringLiteral("-1/-1"));
    QCOMPARE(topics[0].text("TEMANAME"), QString());

    // Every question of the drawn card once, as the bank holds it, with every option and the choice.
    const db::Rows quests = db::query(prot, "select * from ProtQuest where ProtCode = :P", code);
    QStringList asked;
    int fullyRight = 0;
    // Each protocol question must match its bank question in texts and picture, carry -1/-1 as its
    // topic, and have a null BALL.
    for (const db::Row& pq : quests) {
        const QString k = key(pq.integer("SYSQUESTCODE"), pq.integer("SYSQUESTLEVEL"));
        asked << k;
        const QVariantMap qk{{"C", pq.value("SYSQUESTCODE")}, {"L", pq.value("SYSQUESTLEVEL")}};
        const db::Row b =
            db::query(bankTr, "select * from Quest where SysQuestCode = :C and SysQuestLevel = :L", qk).first();
        QCOMPARE(key(pq.integer("TEMACODE"), pq.integer("TEMALEVEL")), QStringLiteral("-1/-1"));
        for (const char* f : {"QUESTTEXT", "HELPFILE", "PICTCOMMENT", "PICTFILE"})
            QCOMPARE(pq.text(f), b.text(f));
        QCOMPARE(pq.value("PICTBODY").toByteArray(), b.value("PICTBODY").toByteArray());
        QVERIFY(pq.isNull("BALL"));

        // Both sides order their options by AnsCode, so the options pair up index by index.
        const db::Rows bankOptions = db::query(
            bankTr, "select * from Answer where SysQuestCode = :C and SysQuestLevel = :L order by AnsCode", qk);
        QVariantMap ok = qk;
        ok.insert("P", protCode);
        const db::Rows options = db::query(
            prot, "select * from ProtAns where ProtCode = :P and SysQuestCode = :C and SysQuestLevel = :L order by AnsCode",
            ok);
        QCOMPARE(options.size(), bankOptions.size());
        // c counts correct options, s selected ones, and right the selected correct ones. exact
        // stays true only while the selection equals the correct set. Example: correct 1,0,1 and
        // selected 1,0,0 give c=2, s=1, right=1, and exact false.
        int c = 0, s = 0, right = 0;
        bool exact = true;
        for (int i = 0; i < options.size(); ++i) {
            const db::Row& o = options[i];
            QCOMPARE(o.integer("ANSCODE"), bankOptions[i].integer("ANSCODE"));
            QCOMPARE(o.text("ANSTEXT"), bankOptions[i].text("ANSTEXT"));
            QCOMPARE(o.integer("CORRECT"), bankOptions[i].integer("CORRECT"));
            const bool sel = chosen[k].contains(o.integer("ANSCODE"));
            QCOMPARE(o.integer("SELECTANS"), sel ? 1 : 0);
            QCOMPARE(o.integer("CORANS"), sel && o.integer("CORRECT") == 1 ? 1 : 0);
            c += o.integer("CORRECT");
            s += o.integer("SELECTANS");
            right += o.integer("CORANS");
            exact = exact && o.integer("SELECTANS") == o.integer("CORRECT");
        }
        // The question's ANSCNT, SELANS and CORRANS must equal those three sums.
        QCOMPARE((QList<int>{pq.integer("ANSCNT"), pq.integer("SELANS"), pq.integer("CORRANS")}), (QList<int>{c, s, right}));
        fullyRight += exact;
    }
    asked.sort();
    QStringList onSecond = onCards[1];
    onSecond.sort();
    QCOMPARE(asked, onSecond);
    // The mark follows from the options recorded: two of three questions right is 0.67, a 3.
    QCOMPARE(fullyRight, quests.size() - 1);
    QCOMPARE(p.integer("MARK"), markOf(double(fullyRight) / quests.size(), p));
    QCOMPARE(p.integer("MARK"), 3);
    // Ends both read transactions.
    prot.commit();
    bankTr.commit();
}

QTEST_MAIN(TestdeskCardEndToEnd)
#include "testdesk_card_end_to_end.moc"

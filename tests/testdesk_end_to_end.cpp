// One test from the testing program's main window to the written protocol, over the demo databases:
// the examiner composes a test from two topics of a programme, one of them with a grouped pair of
// documents, launches it, the employee answers with scripted choices, the test is ended, the
// short-mode viewer shows the protocol, and every row of the protocol is checked against the bank.
#include "WidgetDriver.h"
#include "AppContext.h"
#include "DemoWriter.h"
#include "RecordingMessages.h"
#include "RowSet.h"
#include "Statement.h"
#include "TestDatabases.h"
#include "protocols/TfmPersList.h"
#include "protocols/TfmProtView.h"
#include "testdesk/core/RunJournal.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmLessons.h"
#include "testdesk/ui/TfmMain.h"
#include "testdesk/ui/TfmProgList.h"
#include "testdesk/ui/TfmTestType.h"
#include "testdesk/ui/TfmTesting.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <numeric>
#include <set>

using namespace testdesk;

namespace {

// The demo data the test takes its choices from.
const int kProgramme = 2; // electrical staff: topics 1, 2 and 5
const int kTestType = 3; // "Проверка знаний со штрафными баллами": Correct 2, Wrong -1, Missed 0
const QString kEmployee = QStringLiteral("Лебедева Анна Михайловна");
const QString kFirm = QStringLiteral("ООО «Промтехмонтаж»");
const QString kPost = QStringLiteral("Инженер-энергетик");
// kTestDate is typed into the composition window's dtDate and later compared with the protocol's
// CURDATE, so the written date must be the one typed rather than the clock's.
const QDateTime kTestDate(QDate(2024, 3, 11), QTime(9, 30));
// Half a year: 182.5 days to the even 182, less one: Sunday 8 September, so Friday 6 September.
const QDate kNextDate(2024, 9, 6);

// What the employee does with a question, by its place in the order of asking: the first eight are
// answered right, the ninth with one wrong option only, the tenth not at all.
enum class Answer { Right, Wrong, None };
// Positions 0 to 7 give Right, 8 gives Wrong, and 9 or any later position gives None, so ten asked
// questions split 8 right, 1 wrong and 1 missed.
Answer answerFor(int asked) {
    return asked < 8 ? Answer::Right : asked == 8 ? Answer::Wrong : Answer::None;
}

// A missing label yields a placeholder naming it instead of a null dereference, so a QCOMPARE on
// it fails and shows which label was absent.
QString text(QWidget* window, const char* name) {
    auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Joins the first `columns` cells of each row with '|'. An absent item gives an empty field, which
// is why a grouped document row with no code or level reads "||...".
QStringList rows(const QTableWidget* t, int columns) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
        out << cells.join(u'|');
    }
    return out;
}

// Sends a press and a release at the centre of the cell's visual rectangle through the viewport,
// so the table reacts as to a real click. A failed QVERIFY2 here returns from this helper only;
// the caller goes on, but the test is already failed.
void press(QTableWidget* t, int row, int column) {
    const QRect rect = t->visualRect(t->model()->index(row, column));
    QVERIFY2(rect.isValid(), "cell not laid out");
    QTest::mousePress(t->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, rect.center());
}

// Builds a "code/level" string, used as the key for a question (SysQuestCode/SysQuestLevel) and a
// topic, and also for "topic/document" in the per-document count.
QString key(int code, int level) {
    return QStringLiteral("%1/%2").arg(code).arg(level);
}

// A question of the bank with its options in AnsCode order.
struct BankQuestion {
    db::Row quest;
    db::Rows options;
    // Sum of the options' CORRECT values, which the protocol's ANSCNT must equal.
    int correct = 0;
};

// What the viewer showed.
struct Shown {
    // Defaults to Full and 0 so that a viewer that never opens fails both the Short check and the
    // protCode match.
    protocols::TfmProtView::Mode mode = protocols::TfmProtView::Mode::Full;
    int protCode = 0;
    QStringList fields;
    QStringList visible;
};

} // namespace

// m_demo receives freshly written demo databases, and m_tmp holds the run journals and the INI
// file. Both directories are deleted with the test object.
class TestdeskEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir m_demo;
    QTemporaryDir m_tmp;

  private slots:
    void composedTestRunsAndLeavesItsWholeProtocol();
};

// The whole run happens inside the single click on bMakeTest. Each dialog the program opens is
// passed to the modal runner below, so compose and answer must be assigned before that click.
void TestdeskEndToEnd::composedTestRunsAndLeavesItsWholeProtocol() {
    demo::writeDemo(m_demo.path(), false);
    const QString journals = m_tmp.filePath("runs");
    // Points the run journal at this test's own temporary directory, so the checks after the run
    // see only this run's journals.
    qputenv("ZELV_RUN_JOURNALS", journals.toUtf8());
    const QString base = m_demo.filePath("Base/");
    RecordingMessages messages;
    AppContext ctx(ProgramKind::Testdesk, m_demo.path(), m_tmp.path(), m_tmp.filePath("testdesk.INI"),
                   &messages);
    // The program's three connections are set to the demo files just written, the same files the
    // checks read back independently.
    ctx.DB_BTZ().setParams(TestDatabases::params(base + "ZELV_BTZ.demo"));
    ctx.DB_Person().setParams(TestDatabases::params(base + "ZELV_Person.demo"));
    ctx.DB_Prot().setParams(TestDatabases::params(base + "ZELV_Prot.demo"));
    Tdm dm(ctx);
    TfmMain main(ctx, dm);
    main.show();

    // A separate connection and transaction on the bank read the expected values apart from the
    // program's own connections.
    db::Connection bank(TestDatabases::params(base + "ZELV_BTZ.demo"));
    bank.open();
    db::Transaction bankTr(bank);
    const QString progName =
        db::scalar(bankTr, "select ProgName from Programm where ProgCode = :P", {{"P", kProgramme}})
            .toString();
    const db::Row testType =
        db::query(bankTr, "select * from TestOpt where TestCode = :T", {{"T", kTestType}})[0];
    // Returns the name of the level-0 document with the given code, used to build the expected
    // document rows.
    const auto docName = [&](int code) {
        return db::scalar(bankTr, "select DocName from Doc where DocCode = :D and DocLevel = 0",
                          {{"D", code}})
            .toString();
    };

    // ---- the windows, as the runner is handed them ----
    QStringList opened;
    // Both maps are filled while answering and consulted when each protocol row is checked. chosen
    // gets an entry even for a missed question, holding an empty set.
    QMap<QString, Answer> answered;  // question key -> what was done with it
    QMap<QString, QSet<int>> chosen; // question key -> AnsCodes chosen
    Shown shown;
    // These become null once their dialog is destroyed; the checks after the run wait for exactly
    // that.
    QPointer<TfmLessons> lessons;
    QPointer<TfmTesting> testing;
    // Declared before the runner and assigned after it. The runner captures them by reference, so
    // it calls the assigned versions.
    std::function<void(TfmLessons&)> compose;
    std::function<void(TfmTesting&)> answer;

    // Replaces the modal execution of each dialog: records its objectName, drives it by type, and
    // returns whatever result the driven buttons left. Dialogs opened from inside compose (type,
    // person, programme) are handled while compose is still running, which gives the order checked
    // afterwards.
    main.setModalRunner([&](QDialog& d) {
        opened << d.objectName();
        if (auto* composition = qobject_cast<TfmLessons*>(&d)) {
            lessons = composition;
            compose(*composition);
        } else if (auto* types = qobject_cast<TfmTestType*>(&d)) {
            // Positions the dialog's row set on the wanted record before bSelect, so the selection
            // returns that record.
            types->rows().locate({{"TESTCODE", kTestType}});
            click(types, "bSelect");
        } else if (auto* people = qobject_cast<protocols::TfmPersList*>(&d)) {
            people->rows().locate({{"FIO", kEmployee}});
            click(people, "bSelect");
        } else if (auto* programmes = qobject_cast<TfmProgList*>(&d)) {
            programmes->rows().locate({{"PROGCODE", kProgramme}, {"PROGLEVEL", 0}});
            click(programmes, "bSelect");
        } else if (auto* run = qobject_cast<TfmTesting*>(&d)) {
            testing = run;
            // With a manual clock, time only moves through tick(). The seeded source makes the
            // drawn questions and their order the same on every run.
            run->setManualClock(true);
            run->setRandomSource(std::make_unique<SeededRandom>(311));
            answer(*run);
        } else if (auto* viewer = qobject_cast<protocols::TfmProtView*>(&d)) {
            shown.mode = viewer->mode();
            shown.protCode = viewer->protCode();
            // The text fields are read before show(), but visibility only after it, since
            // isVisible() is false for every child of a hidden window.
            for (const char* name :
                 {"edFio", "edFirm", "edPost", "edMark", "edMarkText", "edTestName", "edTestTime", "edNextDate"})
                shown.fields << QString::fromLatin1(name) + u'=' +
                                    viewer->findChild<QLineEdit*>(name)->text();
            for (const char* name : {"edProg", "edTema", "memEx"})
                shown.fields << QString::fromLatin1(name) + u'=' +
                                    viewer->findChild<QPlainTextEdit*>(name)->toPlainText();
            viewer->show();
            for (const char* name : {"p1", "p2", "p3", "bPrint", "bLib", "bAllAns", "bPicture", "edNextDate"})
                if (viewer->findChild<QWidget*>(name)->isVisible())
                    shown.visible << QString::fromLatin1(name);
        }
        return d.result();
    });

    compose = [&](TfmLessons& w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Формирование теста"));
        // Each of these clicks opens a nested dialog that the runner handles before the click
        // returns, so the labels can be checked right after.
        click(&w, "bTestType");
        QCOMPARE(text(&w, "lbTitle"), testType.text("TESTNAME"));
        QVERIFY(w.findChild<QDateEdit*>("dtNextDate")->isVisible());
        click(&w, "bPers");
        QCOMPARE((QStringList{text(&w, "lbFIO"), text(&w, "lbFirm"), text(&w, "lbPost")}),
                 (QStringList{kEmployee, kFirm, kPost}));
        click(&w, "bProg");
        QCOMPARE(text(&w, "lbProg"), progName);
        // Setting the test date recomputes dtNextDate, which must then equal kNextDate.
        w.findChild<QDateTimeEdit*>("dtDate")->setDateTime(kTestDate);
        QCOMPARE(w.findChild<QDateEdit*>("dtNextDate")->date(), kNextDate);

        auto* dxTema = w.findChild<QTableWidget*>("dxTema");
        auto* sgDoc = w.findChild<QTableWidget*>("sgDoc");
        // The columns are code, level, name, question count and selected count. 16 + 31 + 9 = 56
        // is the programme's total shown in lbQuestCnt.
        QCOMPARE(rows(dxTema, 5),
                 (QStringList{"1|0|Общие требования охраны труда|16|0", "2|0|Электробезопасность|31|0",
                              "5|0|Оказание первой помощи пострадавшим|9|0"}));
        QCOMPARE(text(&w, "lbQuestCnt"), QStringLiteral("56"));
        // Topic 1: its two documents of 8 questions become one group, 4 questions drawn from the pool.
        QCOMPARE(rows(sgDoc, 4), (QStringList{"2|0|" + docName(2) + "|8", "6|0|" + docName(6) + "|8"}));
        // Selecting both document rows and pressing bGruop merges them into one row with empty
        // code and level. Its name lists each "{code/level} name" separated by a blank line, and
        // its count is 8 + 8 = 16.
        press(sgDoc, 0, 0);
        press(sgDoc, 1, 0);
        click(&w, "bGruop");
        QCOMPARE(rows(sgDoc, 5), QStringList{"||{2/0} " + docName(2) + "\n\n{6/0} " + docName(6) + "|16|0"});
        // Column 4 holds the number to draw; setting it on the group asks for 4 questions from its
        // pooled 16.
        sgDoc->item(0, 4)->setText("4");
        // Topic 2: 4 of document 1 and 2 of document 2.
        dxTema->setCurrentCell(1, 2);
        QCOMPARE(rows(sgDoc, 4), (QStringList{"1|0|" + docName(1) + "|22", "2|0|" + docName(2) + "|9"}));
        sgDoc->item(0, 4)->setText("4");
        sgDoc->item(1, 4)->setText("2");
        // 4 from the group plus 4 and 2 from topic 2 make 10.
        QCOMPARE(text(&w, "lbQuestSel"), QStringLiteral("10"));
        QCOMPARE(rows(dxTema, 5),
                 (QStringList{"1|0|Общие требования охраны труда|16|4", "2|0|Электробезопасность|31|6",
                              "5|0|Оказание первой помощи пострадавшим|9|0"}));
        // RecordingMessages hands these answers out in order: the first goes to the start
        // question, the second to the end question. A question with nothing queued is recorded as
        // unexpected, and that list is checked empty afterwards.
        messages.answers.enqueue(true); // "Вы готовы начать тестирование?"
        messages.answers.enqueue(true); // "Вы уверены, что хотите окончить тестирование?"
        click(&w, "bTest");
    };

    answer = [&](TfmTesting& w) {
        w.show();
        // Waits until the run has actually started before reading the first question.
        QTRY_COMPARE(w.state(), TfmTesting::State::Running);
        QCOMPARE(w.windowTitle(), QStringLiteral("Тестирование."));
        QCOMPARE(text(&w, "lbQuestCnt"), QStringLiteral("10"));
        auto* sgAns = w.findChild<QTableWidget*>("sgAns");
        // i is the asking position that answerFor expects, and questions() is in that same order.
        for (int i = 0; i < w.questions().size(); ++i) {
            QCOMPARE(text(&w, "lbQuestNum"), QString::number(i + 1));
            const TQuestEl& q = w.questions().at(i);
            const QString k = key(q.SysQuestCode, q.SysQuestLevel);
            answered[k] = answerFor(i);
            chosen[k];
            for (int r = 0; r < q.Answers.size(); ++r) {
                const TAnsEl& a = q.Answers.at(r);
                // Right takes every correct option, and Wrong takes only the first incorrect
                // option in display order. None takes nothing. A question with no incorrect option
                // would get no choice under Wrong.
                const bool take =
                    answerFor(i) == Answer::Right ? a.Correct == 1
                    : answerFor(i) == Answer::Wrong
                        ? a.Correct == 0 && !std::any_of(q.Answers.cbegin(), q.Answers.cbegin() + r,
                                                         [](const TAnsEl& b) { return b.Correct == 0; })
                        : false;
                if (take) {
                    press(sgAns, r, 1);
                    chosen[k] << a.AnsCode;
                }
            }
            // bNext is pressed for every question but the last, so the loop ends on the tenth with
            // the run still open.
            if (i + 1 < w.questions().size())
                click(&w, "bNext");
        }
        // Two minutes and five seconds on the clock.
        for (int s = 0; s < 125; ++s)
            w.tick();
        // Ending the run consumes the second queued answer, and the short-mode viewer opens after
        // it.
        click(&w, "bEndTest");
    };

    click(&main, "bMakeTest");

    // ---- the windows ----
    QCOMPARE(opened, (QStringList{"TfmLessons", "TfmTestType", "TfmPersList", "TfmProgList", "TfmTesting",
                                  "TfmProtView"}));
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown[0].text, QStringLiteral("Вы готовы начать тестирование?"));
    QCOMPARE(messages.shown[1].text, QStringLiteral("Вы уверены, что хотите окончить тестирование?"));
    QVERIFY(messages.unexpectedQuestions.isEmpty());
    // Waits until both dialogs have been destroyed, not just closed.
    QTRY_VERIFY(testing.isNull());
    QTRY_VERIFY(lessons.isNull());
    // Ten distinct keys show that no question was asked twice during the run.
    QCOMPARE(answered.size(), 10);

    // The short-mode viewer: header and commission, no questions, no printing or library.
    QCOMPARE(shown.mode, protocols::TfmProtView::Mode::Short);
    // The viewer shows the mark text with a decimal comma and joins the topics with "\n". The
    // examiner text is compared with CRLF turned into "\n", as a plain text edit shows it.
    QCOMPARE(shown.fields,
             (QStringList{"edFio=" + kEmployee, "edFirm=" + kFirm, "edPost=" + kPost, "edMark=15", "edMarkText=15,00 балла из 20,00",
                          "edTestName=" + testType.text("TESTNAME"), "edTestTime=2",
                          "edNextDate=" + kNextDate.toString("dd.MM.yyyy"),
                          "edProg=" + progName, "edTema=Общие требования охраны труда\nЭлектробезопасность",
                          "memEx=" + testType.text("EXAMINER").replace("\r\n", "\n")}));
    // In short mode p3, bLib, bAllAns and bPicture stay hidden.
    QCOMPARE(shown.visible, (QStringList{"p1", "p2", "bPrint", "edNextDate"}));

    // The next employee starts clean: the examinee is no longer chosen, while the testing type, the
    // programme and the composition with its counts stay; the run's journal went with the commit.
    const TestContext& after = dm.testContext();
    QCOMPARE(after.PersCode, 0);
    QCOMPARE(after.FIO, QString());
    QCOMPARE(after.TestCode, kTestType);
    QCOMPARE(after.ProgCode, kProgramme);
    QCOMPARE(selectedTotal(after.Composition), 10);
    // The committed run leaves neither a pending journal nor any subdirectory in the journal
    // directory.
    QVERIFY(RunJournal::pending(journals).isEmpty());
    QVERIFY(QDir(journals).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    // ---- the protocol ----
    db::Connection protConn(TestDatabases::params(base + "ZELV_Prot.demo"));
    protConn.open();
    db::Transaction prot(protConn);
    const QVariantMap code{{"P", shown.protCode}};
    // The protocol the viewer showed must be the newest one written.
    QCOMPARE(db::scalar(prot, "select max(ProtCode) from Protocol").toInt(), shown.protCode);
    const db::Row p = db::query(prot, "select * from Protocol where ProtCode = :P", code)[0];
    // The protocol carries the test type's scoring and mark thresholds unchanged.
    const QStringList scoring{"CORRECT", "WRONG", "MISSED", "EX", "GOOD", "SATISF"};
    for (const QString& f : scoring)
        QCOMPARE(p.number(f), testType.number(f));
    QCOMPARE(p.value("CURDATE").toDateTime(), kTestDate);
    QCOMPARE(p.integer("FLQCARDSET"), 0);
    QCOMPARE(p.text("PROGNAME"), progName);
    // Stored with CRLF between the topics, unlike the viewer's "\n".
    QCOMPARE(p.text("TEMATEXT"), QStringLiteral("Общие требования охраны труда\r\nЭлектробезопасность"));
    QCOMPARE(p.number("MARK"), 15.0); // 8 x 2 - 1 + 0
    QCOMPARE(p.text("TESTNAME"), testType.text("TESTNAME"));
    QCOMPARE(p.integer("TESTTYPE"), 3);
    QCOMPARE(p.number("TESTTIME"), 2.0);
    QCOMPARE(p.text("EXAMINER"), testType.text("EXAMINER"));
    QCOMPARE(p.integer("KEEPQUEST"), 0);
    QCOMPARE(p.integer("SHOWANSCNT"), 1);
    QCOMPARE(p.integer("SHOWNEXTDATE"), 1);
    QCOMPARE(p.value("NEXTDATE").toDate(), kNextDate);
    QCOMPARE(p.integer("QUESTCNT"), 10);
    QCOMPARE((QStringList{p.text("FIO"), p.text("FIRMNAME"), p.text("POSTNAME")}),
             (QStringList{kEmployee, kFirm, kPost}));

    QStringList topics;
    for (const db::Row& t : db::query(prot, "select * from Tema where ProtCode = :P order by TemaCode", code))
        topics << key(t.integer("TEMACODE"), t.integer("TEMALEVEL")) + u' ' + t.text("TEMANAME");
    QCOMPARE(topics, (QStringList{"1/0 Общие требования охраны труда", "2/0 Электробезопасность"}));

    // Every question asked once, each from the chosen documents of the programme in the wanted numbers.
    const db::Rows quests = db::query(prot, "select * from ProtQuest where ProtCode = :P", code);
    QCOMPARE(quests.size(), 10);
    std::map<QString, int> perDocument;
    std::set<QString> asked;
    for (const db::Row& pq : quests) {
        const QString k = key(pq.integer("SYSQUESTCODE"), pq.integer("SYSQUESTLEVEL"));
        // insert() reports false for a key already present, which catches a question written
        // twice.
        QVERIFY2(asked.insert(k).second, qPrintable(k + " asked twice"));
        QVERIFY2(answered.contains(k), qPrintable(k));
        BankQuestion b;
        const QVariantMap qk{{"C", pq.integer("SYSQUESTCODE")}, {"L", pq.integer("SYSQUESTLEVEL")}};
        b.quest =
            db::query(bankTr, "select * from Quest where SysQuestCode = :C and SysQuestLevel = :L", qk)[0];
        b.options = db::query(
            bankTr, "select * from Answer where SysQuestCode = :C and SysQuestLevel = :L order by AnsCode",
            qk);
        for (const db::Row& o : b.options)
            b.correct += o.integer("CORRECT");
        // Each asked question must belong to the chosen programme at level 0, exactly once.
        QCOMPARE(db::scalar(
                     bankTr,
                     "select count(*) from QuestProg where ProgCode = :P and ProgLevel = 0 and SysQuestCode "
                     "= :C and SysQuestLevel = :L",
                     {{"P", kProgramme}, {"C", qk["C"]}, {"L", qk["L"]}})
                     .toInt(),
                 1);
        const int tema = b.quest.integer("TEMACODE");
        const int doc = b.quest.integer("DOCCODE");
        // Topic 1 questions are counted together, since its two documents were grouped. Topic 2
        // questions are counted by topic and document to match the requested 4 and 2.
        ++perDocument[tema == 1 ? QStringLiteral("1: group 2+6") : key(tema, doc)];

        QCOMPARE(key(pq.integer("TEMACODE"), pq.integer("TEMALEVEL")),
                 key(tema, b.quest.integer("TEMALEVEL")));
        for (const char* f : {"QUESTTEXT", "HELPFILE", "PICTCOMMENT", "PICTFILE"})
            QCOMPARE(pq.text(f), b.quest.text(f));
        QCOMPARE(pq.value("PICTBODY").toByteArray(), b.quest.value("PICTBODY").toByteArray());

        const Answer what = answered[k];
        // For example, a right answer to a question with two correct options gives SELANS 2 and
        // CORRANS 2. A wrong one gives SELANS 1 and CORRANS 0, and a missed one gives 0 for both.
        const int selected = what == Answer::Right ? b.correct : what == Answer::Wrong ? 1 : 0;
        QCOMPARE(pq.integer("ANSCNT"), b.correct);
        QCOMPARE(pq.integer("SELANS"), selected);
        QCOMPARE(pq.integer("CORRANS"), what == Answer::Right ? b.correct : 0);
        QCOMPARE(pq.number("BALL"), what == Answer::Right ? 2.0 : what == Answer::Wrong ? -1.0 : 0.0);

        // Every option of the question, as the bank holds it, with the employee's choice.
        const db::Rows options = db::query(prot,
                                           "select * from ProtAns where ProtCode = :P and SysQuestCode = :C "
                                           "and SysQuestLevel = :L order by AnsCode",
                                           {{"P", shown.protCode}, {"C", qk["C"]}, {"L", qk["L"]}});
        // Both sides are ordered by AnsCode, so options are compared pairwise by position.
        QCOMPARE(options.size(), b.options.size());
        for (int i = 0; i < options.size(); ++i) {
            const db::Row& o = options[i];
            const db::Row& bo = b.options[i];
            QCOMPARE(o.integer("ANSCODE"), bo.integer("ANSCODE"));
            QCOMPARE(o.text("ANSTEXT"), bo.text("ANSTEXT"));
            QCOMPARE(o.integer("CORRECT"), bo.integer("CORRECT"));
            const bool sel = chosen[k].contains(bo.integer("ANSCODE"));
            QCOMPARE(o.integer("SELECTANS"), sel ? 1 : 0);
            // CORANS is 1 only for an option that was both chosen and correct.
            QCOMPARE(o.integer("CORANS"), sel && bo.integer("CORRECT") == 1 ? 1 : 0);
            if (what == Answer::Wrong && sel)
                QCOMPARE(bo.integer("CORRECT"), 0);
        }
    }
    QCOMPARE(perDocument, (std::map<QString, int>{{"1: group 2+6", 4}, {"2/1", 4}, {"2/2", 2}}));
    // The protocol's total option rows must equal the sum of the bank's option counts over the
    // asked questions, so no extra option rows were written.
    QCOMPARE(db::scalar(prot, "select count(*) from ProtAns where ProtCode = :P", code).toInt(),
             int(std::accumulate(quests.cbegin(), quests.cend(), 0, [&](int n, const db::Row& pq) {
                 return n +
                        int(db::query(bankTr,
                                      "select AnsCode from Answer where SysQuestCode = :C and "
                                      "SysQuestLevel = :L",
                                      {{"C", pq.integer("SYSQUESTCODE")}, {"L", pq.integer("SYSQUESTLEVEL")}})
                                .size());
             })));
    // Both transactions only read; committing them ends them before the connections go out of
    // scope.
    prot.commit();
    bankTr.commit();
}

QTEST_MAIN(TestdeskEndToEnd)
#include "testdesk_end_to_end.moc"

// The composition window in both roles over a real question bank, driven headless: testdesk's
// composition (programme, topics, documents, counts, marking by mouse, grouping, the dates, the launch
// checks and question) and bankcraft's saved-test editor ("Сохранить" in one transaction).
#include "WidgetDriver.h"
#include "AppContext.h"
#include "RecordingMessages.h"
#include "RowSet.h"
#include "Statement.h"
#include "TestDatabases.h"
#include "testdesk/core/CompositionLoader.h"
#include "testdesk/core/NextDate.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmLessons.h"
#include "testdesk/ui/TfmMain.h"
#include "testdesk/ui/TfmTestType.h"
#include "testdesk/ui/TfmTesting.h"
#include "tst_testdesk_fixtures.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace testdesk;

namespace {

const QString kAttention = QStringLiteral("Внимание");
// Caption of every refusal of a launch or a save for a missing choice. The readiness question at
// launch uses a different caption, which ends with an exclamation mark.
const QColor kMarked(192, 220, 192);

QString text(QWidget* window, const char* name) {
    // A missing label yields "<no name>" rather than a null dereference, so a wrong object name
    // fails the comparison with a readable value.
    auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

QTableWidget* grid(QWidget* window, const char* name) {
    // Null when the window has no grid of that name.
    return window->findChild<QTableWidget*>(QString::fromLatin1(name));
}

// Rows of a grid as "cell|cell|…" over its first `columns` columns.
QStringList rows(const QTableWidget* t, int columns) {
    // A cell without an item reads as empty, so a row of five empty cells comes out as "||||".
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
        out << cells.join(u'|');
    }
    return out;
}

QStringList headers(const QTableWidget* t) {
    QStringList out;
    // Hidden columns are skipped, so only the headers a user sees are compared.
    for (int c = 0; c < t->columnCount(); ++c)
        if (!t->isColumnHidden(c))
            out << t->horizontalHeaderItem(c)->text();
    return out;
}

void press(QTableWidget* t, int row, int column, Qt::MouseButton button = Qt::LeftButton) {
    // The index must be laid out in the viewport. If it is not, the rect is invalid and QVERIFY2
    // returns from this helper only, with the failure recorded.
    const QRect rect = t->visualRect(t->model()->index(row, column));
    QVERIFY2(rect.isValid(), "cell not laid out");
    // Press and release at the cell centre in viewport coordinates make one click with no keyboard
    // modifiers.
    QTest::mousePress(t->viewport(), button, {}, rect.center());
    QTest::mouseRelease(t->viewport(), button, {}, rect.center());
}

// What the cell editor hands over when the user has typed `value` into "выбрать".
void typeCount(QTableWidget* sgDoc, int row, const QString& value) {
    // Column 4 is the count column. Setting the item's text directly is the same change a
    // committed cell editor makes, so the window's checks on entry run without opening an editor.
    sgDoc->item(row, 4)->setText(value);
}

// The question bank of these tests: programme 1 over two topics, one document of topic 1 (doc 12) not
// paired with it, a topic whose questions belong to no programme; a second programme without questions;
// two testing types; and saved test 5.
void fillBank(db::Transaction& tr) {
    // Every level here is 0. pair() links a topic to a document, so doc 12 of topic 1, and the
    // topic-3 question under doc 20, have no pairing of their own.
    BankRows b(tr);
    b.programme(1, 0, "Охрана труда");
    b.programme(2, 0, "Пустая программа");
    b.topic(1, 0, "Общие требования");
    b.topic(2, 0, "Электробезопасность");
    b.topic(3, 0, "Вне программы");
    b.doc(10, 0, "Инструкция А");
    b.doc(11, 0, "Инструкция Б");
    b.doc(12, 0, "Инструкция В");
    b.doc(20, 0, "Правила Г");
    b.pair(1, 0, 10, 0);
    b.pair(1, 0, 11, 0);
    b.pair(2, 0, 20, 0);
    // Adds questions first to first+count-1 for one topic and document, and puts each in programme
    // 1 unless the topic is 3. For example, questions(111, 5, 1, 11) makes 111 to 115.
    const auto questions = [&](int first, int count, int tema, int doc) {
        for (int code = first; code < first + count; ++code) {
            b.question(code, 0, tema, 0, doc, 0, "1000");
            if (tema != 3)
                b.inProgramme(1, 0, code, 0);
        }
    };
    // Topic 1 gets 3 + 5 + 2 = 10 questions over docs 10, 11 and 12, and topic 2 gets 4 under doc
    // 20: the 14 the programme shows. Topic 3's single question stays outside it.
    questions(101, 3, 1, 10);
    questions(111, 5, 1, 11);
    questions(121, 2, 1, 12);
    questions(201, 4, 2, 20);
    questions(301, 1, 3, 20);
    // Two testing types, codes 1 and 2. Saved test 5 below starts with type 1 and programme 1.
    db::exec(tr, "insert into TESTOPT (TESTCODE, TESTNAME, TESTTYPE) values (1, 'Экзамен', 1)");
    db::exec(tr, "insert into TESTOPT (TESTCODE, TESTNAME, TESTTYPE) values (2, 'Самоконтроль', 2)");
    db::exec(tr,
             "insert into TASK (TASKCODE, TASKNAME, PROGCODE, PROGLEVEL, TESTCODE) values (5, 'Сохранённый "
             "тест', 1, 0, 1)");
    // One statement with named parameters, reused for each task-list row of test 5. GRP 1 ties
    // docs 10 and 11 into one group.
    const QString line =
        "insert into TASKLIST (TASKCODE, TEMACODE, TEMALEVEL, DOCCODE, DOCLEVEL, QUESTCNT, GRP) "
        "values (5, :T, 0, :D, 0, :N, :G)";
    db::exec(tr, line, {{"T", 1}, {"D", 10}, {"N", 4}, {"G", 1}});
    db::exec(tr, line, {{"T", 1}, {"D", 11}, {"N", 4}, {"G", 1}});
    db::exec(tr, line, {{"T", 1}, {"D", 12}, {"N", 2}, {"G", 0}}); // not paired: the editor skips it
    db::exec(tr, line, {{"T", 2}, {"D", 20}, {"N", 3}, {"G", 0}});
    db::exec(tr, line, {{"T", 9}, {"D", 10}, {"N", 1}, {"G", 0}}); // no such topic
    // Committed, so that connections opened later through the context see these rows.
    tr.commit();
}

QStringList taskListRows(db::Transaction& tr) {
    // Each row becomes "topic/level doc/level n=count g=group", e.g. "1/0 10/0 n=4 g=1". Rows are
    // ordered by topic, then document, so comparisons do not depend on insert order.
    QStringList out;
    for (const db::Row& r : db::query(tr, "select * from TASKLIST where TASKCODE = 5 order by TEMACODE, "
                                          "DOCCODE"))
        out << QStringLiteral("%1/%2 %3/%4 n=%5 g=%6")
                   .arg(r.integer("TEMACODE"))
                   .arg(r.integer("TEMALEVEL"))
                   .arg(r.integer("DOCCODE"))
                   .arg(r.integer("DOCLEVEL"))
                   .arg(r.integer("QUESTCNT"))
                   .arg(r.integer("GRP"));
    // Commits the caller's transaction, so callers that read nothing afterwards need not end it
    // themselves.
    tr.commit();
    return out;
}

// The task list exactly as fillBank writes it, including the unpaired and unknown-topic rows. A
// refused save must leave all five.
const QStringList kSavedRows{"1/0 10/0 n=4 g=1", "1/0 11/0 n=4 g=1", "1/0 12/0 n=2 g=0", "2/0 20/0 n=3 g=0",
                             "9/0 10/0 n=1 g=0"};

} // namespace

// Each test function and data row gets a fresh bank, message recorder and context from init().
// Nested dialogs go through a runner the test installs, so none of them blocks the headless run.
class TstLessons : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Creates the database files. createBank gives each test its own file under a name chosen by
    // m_banks.
    TestDatabases m_dbs;
    std::unique_ptr<db::Connection> m_bank;
    // Records every message the windows show and answers their questions from a queue the test
    // fills. cleanup() fails the test if its unexpectedQuestions list is not empty.
    RecordingMessages m_msgs;
    std::unique_ptr<AppContext> m_ctx;
    // The context the composition window reads and writes. The pickers fill it, and tests read
    // type, composition and CardMode back from it.
    TestContext m_tc;
    QStringList m_opened; // windows shown through the runner
    // Counter naming each test's bank lessons1.fdb, lessons2.fdb and so on.
    // mainWindowOpensTheCompositionWindowAndItsPickers reuses it for the protocol file.
    int m_banks = 0;

    // The pickers of the composition window: each writes what the test put into `next…`.
    TestingType m_nextType;
    // A ProgCode of -1 makes the programme picker come back without a programme.
    ProgrammeChoice m_nextProg;
    QString m_nextFirm = QStringLiteral("Завод");

    std::unique_ptr<AppContext> context(ProgramKind kind) {
        auto ctx = std::make_unique<AppContext>(kind, m_tmp.path(), m_tmp.path(),
                                                QDir(m_tmp.path()).filePath("program.INI"), &m_msgs);
        // The bank's parameters are set here, but the database is not opened.
        // mainWindowOpensTheCompositionWindowAndItsPickers opens it itself.
        ctx->DB_BTZ().setParams(TestDatabases::params(m_bank->databaseName()));
        return ctx;
    }

    TfmLessons::Pickers pickers() {
        // Three pickers, in order: testing type, employee, programme. Each ignores its parent
        // widget and copies the prepared next… values into m_tc.
        return {[this](QWidget*) {
                    m_tc.TestCode = m_nextType.TestCode;
                    m_tc.TestName = m_nextType.TestName;
                    m_tc.NextDateYears = m_nextType.NextDateYears;
                    m_tc.ShowNextDate = m_nextType.ShowNextDate;
                },
                [this](QWidget*) {
                    m_tc.PersCode = 7;
                    m_tc.FIO = "Иванов И.И.";
                    // Only the firm varies. aLongNameOfTheEmployeeDoesNotWidenTheWindow sets a
                    // very long one.
                    m_tc.FirmName = m_nextFirm;
                    m_tc.PostName = "Слесарь";
                },
                [this](QWidget*) {
                    m_tc.ProgCode = m_nextProg.ProgCode;
                    m_tc.ProgLevel = m_nextProg.ProgLevel;
                    m_tc.ProgName = m_nextProg.ProgName;
                }};
    }

    // The composition window shown and activated, as the main window opens it.
    QPointer<TfmLessons> openComposition() {
        QPointer<TfmLessons> w = new TfmLessons(*m_ctx, m_tc, pickers());
        // The runner records each nested dialog by object name and returns Rejected without
        // showing it, so no modal loop starts. An empty m_opened proves nothing was launched.
        w->setModalRunner([this](QDialog& d) {
            m_opened << d.objectName();
            return int(QDialog::Rejected);
        });
        w->show();
        // Only a warning: if the platform does not activate the window the test runs on, and
        // checks that rely on activation may then fail.
        if (!QTest::qWaitForWindowActive(w))
            qWarning("the composition window was not activated");
        return w;
    }

    QPointer<TfmLessons> openEditor(const TfmLessons::SavedTest& test) {
        // The editor constructor takes a saved test instead of pickers. The window is shown, but
        // activation is not awaited.
        QPointer<TfmLessons> w = new TfmLessons(*m_ctx, test);
        w->show();
        return w;
    }

  private slots:
    // Set once, before any window exists. It points ZELV_RUN_JOURNALS at a "runs" directory under
    // the temporary directory.
    void initTestCase() { qputenv("ZELV_RUN_JOURNALS", QDir(m_tmp.path()).filePath("runs").toUtf8()); }
    void init() {
        // Everything a test may change is reset here, so data rows cannot carry picker values,
        // messages or a composition into the next test.
        m_msgs = RecordingMessages();
        m_opened.clear();
        m_tc = TestContext();
        m_nextType = TestingType();
        m_nextFirm = QStringLiteral("Завод");
        m_nextType.TestCode = 1;
        m_nextType.TestName = "Экзамен";
        m_nextProg = ProgrammeChoice{1, 0, "Охрана труда"};
        // A new bank file per test, since saves and the trigger test change the data.
        m_bank = m_dbs.createBank(QStringLiteral("lessons%1.fdb").arg(++m_banks));
        fillBank(m_bank->defaultTransaction());
        // Testdesk by default. Bankcraft tests replace the context with their own.
        m_ctx = context(ProgramKind::Testdesk);
    }
    void cleanup() {
        // Dialogs left open are removed first. Then any question nobody expected fails the test.
        deleteLeftoverDialogs();
        QVERIFY2(m_msgs.unexpectedQuestions.isEmpty(), qPrintable(m_msgs.unexpectedQuestions.join("; ")));
        // The context is released before the bank whose parameters it holds.
        m_ctx.reset();
        m_bank.reset();
    }

    // ---- testdesk: composing ----

    void programmeChoiceBuildsTopicsAndDocuments() {
        QPointer<TfmLessons> w = openComposition();
        QCOMPARE(w->windowTitle(), QStringLiteral("Формирование теста"));
        QVERIFY(w->isModal());
        QCOMPARE(headers(grid(w, "dxTema")), (QStringList{"Код", "Ур.", "Тема", "всего", "выбрано"}));
        QCOMPARE(headers(grid(w, "sgDoc")), (QStringList{"Код", "Ур.", "Документ", "всего", "выбрать"}));
        // No programme yet: one empty document row.
        QCOMPARE(rows(grid(w, "sgDoc"), 5), QStringList{"||||"});

        // A picker left without a programme changes nothing.
        m_nextProg = ProgrammeChoice{-1, 0, QString()};
        click(w, "bProg");
        QCOMPARE(grid(w, "dxTema")->rowCount(), 0);

        m_nextProg = ProgrammeChoice{1, 0, "Охрана труда"};
        click(w, "bProg");
        QCOMPARE(text(w, "lbProg"), QStringLiteral("Охрана труда"));
        // Every document holding questions of the programme in the topic, paired or not.
        QCOMPARE(rows(grid(w, "dxTema"), 5),
                 (QStringList{"1|0|Общие требования|10|0", "2|0|Электробезопасность|4|0"}));
        // Documents of the current first topic: 3 + 5 + 2 = 10 matches topic 1's total. 10 + 4 =
        // 14 is lbQuestCnt; topic 3's question lies outside programme 1 and is not counted.
        QCOMPARE(rows(grid(w, "sgDoc"), 5),
                 (QStringList{"10|0|Инструкция А|3|0", "11|0|Инструкция Б|5|0", "12|0|Инструкция В|2|0"}));
        QCOMPARE(text(w, "lbQuestCnt"), QStringLiteral("14"));
        QCOMPARE(text(w, "lbQuestSel"), QStringLiteral("0"));
        QCOMPARE(text(w, "lbQuestTemSel"), QStringLiteral("0"));
        // One composition entry per topic of the programme, here topics 1 and 2.
        QCOMPARE(m_tc.Composition.size(), 2);
    }

    void countsAreCheckedWhenEntered_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        // Row 1 is set to 4 first, so each expected sum is 4 plus the shown value. "2" gives 6,
        // and "7" is cut to doc 10's total of 3, giving 7.
        QTest::newRow("within the total") << "2"
                                          << "2"
                                          << "";
        QTest::newRow("above the total") << "7"
                                         << "3"
                                         << "";
        // Only non-numeric input brings an error message. A negative number becomes 0 silently.
        QTest::newRow("letters") << "abc"
                                 << "0"
                                 << "Введите целое число";
        QTest::newRow("negative") << "-2"
                                  << "0"
                                  << "";
    }
    void countsAreCheckedWhenEntered() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        QPointer<TfmLessons> w = openComposition();
        click(w, "bProg");
        QTableWidget* sgDoc = grid(w, "sgDoc");
        // Doc 11's row gets 4 first, so the sums prove both rows are added, not only the one typed
        // last.
        typeCount(sgDoc, 1, "4");
        typeCount(sgDoc, 0, typed);
        QCOMPARE(sgDoc->item(0, 4)->text(), shown);
        if (message.isEmpty()) {
            QVERIFY(m_msgs.shown.isEmpty());
        } else {
            QCOMPARE(m_msgs.shown.size(), 1);
            QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
            QCOMPARE(m_msgs.last().text, message);
            QCOMPARE(m_msgs.last().icon, MessageService::Icon::Error);
        }
        // For example, "7" is shown as 3, so the topic selection, the overall selection and column
        // 4 of the topic row all read 7.
        const QString sum = QString::number(4 + shown.toInt());
        QCOMPARE(text(w, "lbQuestTemSel"), sum);
        QCOMPARE(text(w, "lbQuestSel"), sum);
        QCOMPARE(grid(w, "dxTema")->item(0, 4)->text(), sum);
    }

    // The count being typed when a button is pressed is taken, as leaving the cell would take it.
    void countStillInTheCellEditorIsTaken() {
        QPointer<TfmLessons> w = openComposition();
        click(w, "bProg");
        QTableWidget* sgDoc = grid(w, "sgDoc");
        // The editor is opened on doc 11's count cell and is never committed by leaving the cell.
        sgDoc->setFocus();
        sgDoc->setCurrentCell(1, 4);
        sgDoc->editItem(sgDoc->item(1, 4));
        auto* editor = sgDoc->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        // 9 exceeds doc 11's 5 questions, so the value taken on the button press is cut to 5, as a
        // committed count would be.
        QTest::keyClicks(editor, "9");
        click(w, "bGruop"); // nothing marked: only the count is taken
        QCOMPARE(sgDoc->item(1, 4)->text(), QStringLiteral("5"));
        QCOMPARE(text(w, "lbQuestSel"), QStringLiteral("5"));
    }

    // Counts per document survive switching the current topic. Topic 1 keeps 2 and 1, and topic
    // 2's 4 adds up to 7 overall.
    void movingBetweenTopicsKeepsTheirCounts() {
        QPointer<TfmLessons> w = openComposition();
        click(w, "bProg");
        QTableWidget* dxTema = grid(w, "dxTema");
        QTableWidget* sgDoc = grid(w, "sgDoc");
        typeCount(sgDoc, 0, "2");
        typeCount(sgDoc, 2, "1");
        // Making topic 2 current shows only doc 20, with count 0, and a topic selection of 0.
        dxTema->setCurrentCell(1, 2);
        QCOMPARE(rows(sgDoc, 5), QStringList{"20|0|Правила Г|4|0"});
        QCOMPARE(text(w, "lbQuestTemSel"), QStringLiteral("0"));
        typeCount(sgDoc, 0, "4");
        QCOMPARE(text(w, "lbQuestSel"), QStringLiteral("7"));
        // Topic rows sum their documents: 2 + 1 = 3 for topic 1, and 4 for topic 2.
        QCOMPARE(rows(dxTema, 5), (QStringList{"1|0|Общие требования|10|3", "2|0|Электробезопасность|4|4"}));
        dxTema->setCurrentCell(0, 2);
        QCOMPARE(rows(sgDoc, 5),
                 (QStringList{"10|0|Инструкция А|3|2", "11|0|Инструкция Б|5|0", "12|0|Инструкция В|2|1"}));
        // The count reaches the context's composition: topic index 1, first document.
        QCOMPARE(m_tc.Composition[1].Docs[0].SelCnt, 4);
    }

    void mousePressesMarkRowsForGrouping() {
        QPointer<TfmLessons> w = openComposition();
        click(w, "bProg");
        QTableWidget* sgDoc = grid(w, "sgDoc");
        typeCount(sgDoc, 0, "2");
        // A left press on the code column and a right press on the name column both mark a row.
        // Column 5 then reads "1".
        press(sgDoc, 0, 0);
        press(sgDoc, 1, 2, Qt::RightButton);
        press(sgDoc, 2, 4); // the count column does not mark
        QCOMPARE(sgDoc->item(0, 5)->text(), QStringLiteral("1"));
        QCOMPARE(sgDoc->item(1, 5)->text(), QStringLiteral("1"));
        QCOMPARE(sgDoc->item(2, 5)->text(), QString());
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(sgDoc->item(0, c)->background().color(), kMarked);
            QCOMPARE(sgDoc->item(2, c)->background().style(), Qt::NoBrush);
        }
        press(sgDoc, 1, 3); // a second press takes the mark off
        QCOMPARE(sgDoc->item(1, 5)->text(), QString());
        // Pressed again, so rows 0 and 1 are both marked for grouping.
        press(sgDoc, 1, 3);

        // Two documents of 3 and 5 questions become one group row of 8 with the count 0.
        click(w, "bGruop");
        // The unmarked doc 12 stays first and the group row follows. It has no code or level, its
        // members are named "{code/level} name" joined by a blank line, and its mark is cleared.
        QCOMPARE(rows(sgDoc, 6), (QStringList{"12|0|Инструкция В|2|0|",
                                              "||{10/0} Инструкция А\n\n{11/0} Инструкция Б|8|0|"}));
        // A group of 3 + 5 = 8 questions takes 8 unchanged.
        typeCount(sgDoc, 1, "8");
        QCOMPARE(sgDoc->item(1, 4)->text(), QStringLiteral("8"));

        // A group row and a single row merge into one new group.
        press(sgDoc, 0, 1);
        // Row 0 is doc 12 and row 1 is the group. After both presses, the test expects "2" in
        // column 5 of row 0.
        press(sgDoc, 1, 0);
        QCOMPARE(sgDoc->item(0, 5)->text(), QStringLiteral("2"));
        click(w, "bGruop");
        // Doc 12 comes first and the former group's members follow. 2 + 8 = 10 questions, and the
        // count is back to 0.
        QCOMPARE(rows(sgDoc, 5),
                 QStringList{"||{12/0} Инструкция В\n\n{10/0} Инструкция А\n\n{11/0} Инструкция Б|10|0"});
        // 6 of 10 fits, so the overall selection reads 6.
        typeCount(sgDoc, 0, "6");
        QCOMPARE(text(w, "lbQuestSel"), QStringLiteral("6"));

        // Ungrouping gives the documents back as single rows with the count 0.
        press(sgDoc, 0, 2);
        // One press marks the group row. Ungrouping restores the three single rows in group order,
        // each with count 0, so the selection drops to 0.
        click(w, "bUnGroup");
        QCOMPARE(rows(sgDoc, 5),
                 (QStringList{"12|0|Инструкция В|2|0", "10|0|Инструкция А|3|0", "11|0|Инструкция Б|5|0"}));
        QCOMPARE(text(w, "lbQuestSel"), QStringLiteral("0"));
    }

    // ---- testdesk: dates ----

    void nextDateFollowsTheTestDateUntilSetByHand() {
        QPointer<TfmLessons> w = openComposition();
        auto* dtDate = w->findChild<QDateTimeEdit*>("dtDate");
        auto* dtNextDate = w->findChild<QDateEdit*>("dtNextDate");
        QVERIFY(dtDate && dtNextDate);
        QVERIFY(!dtNextDate->isVisible());
        QCOMPARE(m_tc.ShowNextDate, false);
        // Three years while no type is chosen: from 10 March 2021 to Saturday 9 March 2024, so the
        // Friday before.
        dtDate->setDateTime(QDateTime(QDate(2021, 3, 10), QTime(9, 30)));
        QCOMPARE(dtNextDate->date(), QDate(2024, 3, 8));

        // The type picked next has a one-year period and shows its next date.
        m_nextType.NextDateYears = 1;
        m_nextType.ShowNextDate = true;
        click(w, "bTestType");
        QCOMPARE(text(w, "lbTitle"), QStringLiteral("Экзамен"));
        QVERIFY(dtNextDate->isVisible());
        QVERIFY(w->findChild<QLabel*>("lbNextDate")->isVisible());
        // 9 March 2022 is a Wednesday.
        QCOMPARE(dtNextDate->date(), QDate(2022, 3, 9));
        // From 10 March 2024 one year ends on Sunday 9 March 2025: the Friday before.
        dtDate->setDateTime(QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
        QCOMPARE(dtNextDate->date(), QDate(2025, 3, 7));

        // A date set by hand stays when the test date changes ...
        dtNextDate->setDate(QDate(2025, 1, 15));
        dtDate->setDateTime(QDateTime(QDate(2024, 4, 1), QTime(9, 30)));
        QCOMPARE(dtNextDate->date(), QDate(2025, 1, 15));
        // ... but choosing the type again computes it anew.
        click(w, "bTestType");
        // From 1 April 2024 the same rule gives Monday 31 March 2025, a weekday, so no shift to
        // Friday.
        QCOMPARE(dtNextDate->date(), QDate(2025, 3, 31));

        m_nextType.ShowNextDate = false;
        click(w, "bTestType");
        // A type without a next date hides the date field again.
        QVERIFY(!dtNextDate->isVisible());
    }

    // Opened again after a test: the kept type is named and its next date shown (or not) as the type
    // says, so what is shown is what will be recorded; the earlier composition, whose programme is
    // no longer chosen, is neither shown nor counted.
    void reopenedWindowShowsTheKeptTypeWithItsNextDateAndNoOldComposition_data() {
        QTest::addColumn<bool>("showNextDate");
        QTest::newRow("type with a next date") << true;
        QTest::newRow("type without a next date") << false;
    }
    void reopenedWindowShowsTheKeptTypeWithItsNextDateAndNoOldComposition() {
        QFETCH(bool, showNextDate);
        m_tc.TestCode = 1;
        m_tc.TestName = "Экзамен";
        m_tc.NextDateYears = 1;
        m_tc.ShowNextDate = showNextDate;
        db::Transaction& tr = m_bank->defaultTransaction();
        // A composition of programme 1 goes into the context with 2 questions chosen on its first
        // document.
        m_tc.Composition = CompositionLoader(tr).load(1, 0);
        tr.commit();
        QVERIFY(questionTotal(m_tc.Composition) > 0);
        m_tc.Composition[0].Docs[0].SelCnt = 2;
        m_tc.Composition[0].SelCnt = 2;
        QPointer<TfmLessons> w = openComposition();
        QCOMPARE(text(w, "lbTitle"), QStringLiteral("Экзамен"));
        QCOMPARE(m_tc.ShowNextDate, showNextDate);
        QCOMPARE(w->findChild<QDateEdit*>("dtNextDate")->isVisible(), showNextDate);
        const QDate today = QDate::currentDate();
        // The shown date is CalcNextDateTime for one year from the test date the window starts
        // with. The next check requires it to lie after today.
        QCOMPARE(w->findChild<QDateEdit*>("dtNextDate")->date(),
                 CalcNextDateTime(1, w->findChild<QDateTimeEdit*>("dtDate")->dateTime()).date());
        QVERIFY(w->findChild<QDateEdit*>("dtNextDate")->date() > today);
        // The context's programme is left unset here, so the old composition is dropped from the
        // context and nothing is counted.
        QCOMPARE(grid(w, "dxTema")->rowCount(), 0);
        QCOMPARE(text(w, "lbQuestCnt"), QStringLiteral("0"));
        QCOMPARE(text(w, "lbQuestSel"), QStringLiteral("0"));
        QCOMPARE(text(w, "lbQuestTemSel"), QStringLiteral("0"));
        QVERIFY(m_tc.Composition.isEmpty());
        // No employee was picked, so the name label is empty.
        QCOMPARE(text(w, "lbFIO"), QString());
    }

    // A saved test loaded before the window opens (programme and composition in the context) is shown
    // on the first activation, sorted by group.
    void loadedCompositionIsShownOnFirstActivation() {
        db::Transaction& tr = m_bank->defaultTransaction();
        CompositionLoader loader(tr);
        m_tc.ProgCode = 1;
        m_tc.ProgName = "Охрана труда";
        // The PairedDocuments variant keeps only documents paired with each topic. Topic 1
        // therefore totals 3 + 5 = 8 instead of 10, and doc 12's saved row finds no document.
        m_tc.Composition = loader.load(1, 0, CompositionLoader::Variant::PairedDocuments);
        // Task list 5 sets the counts: 4 for the group of docs 10 and 11, and 3 for topic 2. The
        // topic-9 row matches no topic.
        applyTaskList(m_tc.Composition, loader.taskList(5));
        tr.commit();
        QPointer<TfmLessons> w = openComposition();
        QCOMPARE(text(w, "lbProg"), QStringLiteral("Охрана труда"));
        QCOMPARE(rows(grid(w, "dxTema"), 5),
                 (QStringList{"1|0|Общие требования|8|4", "2|0|Электробезопасность|4|3"}));
        QCOMPARE(rows(grid(w, "sgDoc"), 5), QStringList{"||{10/0} Инструкция А\n\n{11/0} Инструкция Б|8|4"});
        QCOMPARE(text(w, "lbQuestTemSel"), QStringLiteral("4"));
        QCOMPARE(text(w, "lbQuestSel"), QStringLiteral("7"));
        // 8 + 4 = 12 questions available, with 4 + 3 = 7 selected.
        QCOMPARE(text(w, "lbQuestCnt"), QStringLiteral("12"));
    }

    // ---- testdesk: launching ----

    void aLongNameOfTheEmployeeDoesNotWidenTheWindow() {
        m_nextFirm = QStringLiteral("Открытое акционерное общество \"Северное производственное объединение "
                                    "по ремонту и наладке электрооборудования подстанций\"");
        QPointer<TfmLessons> w = openComposition();
        const int width = w->width();
        click(w, "bPers");
        // Pending layout events are handled before the width is compared.
        QCoreApplication::processEvents();
        QCOMPARE(text(w, "lbFirm"), m_nextFirm);
        QCOMPARE(w->width(), width);
    }

    void launchIsRefusedUntilEverythingIsChosen_data() {
        // The value of missing names the one choice left out, in the order of the expected
        // messages: type, employee, programme, topics, counts.
        QTest::addColumn<int>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("type") << 0 << "Выберите ТИП ТЕСТИРОВАНИЯ";
        QTest::newRow("employee") << 1 << "Выберите ТЕСТИРУЕМОГО";
        QTest::newRow("programme") << 2 << "Выберите ПРОГРАММУ";
        QTest::newRow("topics") << 3 << "Выберите ТЕМЫ";
        QTest::newRow("counts") << 4 << "Задайте количество вопросов по документам";
    }
    void launchIsRefusedUntilEverythingIsChosen() {
        QFETCH(int, missing);
        QFETCH(QString, message);
        QPointer<TfmLessons> w = openComposition();
        if (missing != 0)
            click(w, "bTestType");
        if (missing != 1)
            click(w, "bPers");
        if (missing == 3)
            m_nextProg = ProgrammeChoice{2, 0, "Пустая программа"};
        if (missing != 2)
            click(w, "bProg");
        // A count is typed only when programme 1 is chosen and counts are not the item left out.
        if (missing != 4 && missing != 3 && missing != 2)
            typeCount(grid(w, "sgDoc"), 0, "1");
        click(w, "bTest");
        QCOMPARE(m_msgs.shown.size(), 1);
        QCOMPARE(m_msgs.last().caption, kAttention);
        QCOMPARE(m_msgs.last().text, message);
        QCOMPARE(m_msgs.last().icon, MessageService::Icon::Information);
        // A refused launch opens no dialog, and the window stays open.
        QVERIFY(m_opened.isEmpty());
        QVERIFY(w && w->isVisible());
    }

    void launchAsksAndRunsTheTestThenCloses() {
        QPointer<TfmLessons> w = openComposition();
        click(w, "bTestType");
        click(w, "bPers");
        click(w, "bProg");
        QTableWidget* sgDoc = grid(w, "sgDoc");
        // Doc 11 gets 3 questions.
        typeCount(sgDoc, 1, "3");
        m_tc.CardMode = true; // left from a card test
        QPointer<TfmTesting> run;
        bool modalOverComposition = false;
        // This runner replaces the default one. It keeps the run window, notes whether it is modal
        // over the composition window, and rejects it at once.
        w->setModalRunner([&](QDialog& d) {
            m_opened << d.objectName();
            run = qobject_cast<TfmTesting*>(&d);
            modalOverComposition = d.isModal() && d.parentWidget() == w.data();
            return int(QDialog::Rejected);
        });

        // The first answer declines the readiness question. No run window opens, and the window
        // stays for the second try.
        m_msgs.answers.enqueue(false);
        click(w, "bTest");
        QCOMPARE(m_msgs.last().caption, QStringLiteral("Внимание!"));
        QCOMPARE(m_msgs.last().text, QStringLiteral("Вы готовы начать тестирование?"));
        QCOMPARE(m_msgs.last().icon, MessageService::Icon::Question);
        QVERIFY(m_opened.isEmpty());

        m_msgs.answers.enqueue(true);
        click(w, "bTest");
        QCOMPARE(m_opened, QStringList{"TfmTesting"});
        QVERIFY(modalOverComposition);
        // The launch resets CardMode, which was left true.
        QCOMPARE(m_tc.CardMode, false);
        // The run window is gone, and so is the composition window; the composition stays.
        QVERIFY(run.isNull());
        // The composition window disappears later, so the check polls the event loop. m_tc still
        // holds the composition.
        QTRY_VERIFY(w.isNull());
        // Topic 0, second document: doc 11 with its 3.
        QCOMPARE(m_tc.Composition[0].Docs[1].SelCnt, 3);
    }

    // ---- testdesk: the main window opens it ----

    void mainWindowOpensTheCompositionWindowAndItsPickers() {
        // The main window needs both the bank and the protocol database open. The protocol file
        // reuses this test's counter in its name.
        m_ctx->DB_BTZ().open();
        auto prot = m_dbs.createProt(QStringLiteral("lessons-prot%1.fdb").arg(m_banks));
        m_ctx->DB_Prot().setParams(TestDatabases::params(prot->databaseName()));
        m_ctx->DB_Prot().open();
        Tdm dm(*m_ctx);
        TfmMain main(*m_ctx, dm);
        QStringList shown;
        QList<QDialog*> windows;
        QString title;
        // In the composition window the runner presses the type button, whose TfmTestType dialog
        // comes back through this same runner. In the Picker role that dialog is closed with
        // bSelect.
        main.setModalRunner([&](QDialog& d) {
            shown << d.objectName() + u'=' + d.windowTitle() + (d.isModal() ? " modal" : "");
            windows << &d;
            if (qobject_cast<TfmLessons*>(&d)) {
                d.show();
                click(&d, "bTestType");
                title = text(&d, "lbTitle");
            } else if (auto* types = qobject_cast<TfmTestType*>(&d)) {
                if (types->role() == TfmTestType::Role::Picker) {
                    types->rows().last();
                    click(&d, "bSelect");
                }
            }
            // The dialog's own result is returned, so a picker closed by bSelect reports its
            // outcome.
            return d.result();
        });
        click(&main, "bMakeTest");
        QCOMPARE(shown,
                 (QStringList{"TfmLessons=Формирование теста modal", "TfmTestType=Типы тестирования modal"}));
        // The picker chose type 2, and the choice reached the data module's context.
        QCOMPARE(title, QStringLiteral("Самоконтроль"));
        QCOMPARE(dm.testContext().TestCode, 2);
        // Once the composition window has closed, no instance is left.
        QVERIFY(!TfmLessons::instance());

        // A composition window that exists already (a saved test was loaded into it) is the one shown.
        QPointer<TfmLessons> reused = new TfmLessons(*m_ctx, dm.testContext(), {}, &main);
        reused->setWindowTitle("Формирование теста - Сохранённый тест");
        QDialog* existing = reused.data();
        shown.clear();
        windows.clear();
        click(&main, "bMakeTest");
        // bMakeTest shows this existing window, the same object, under the plain title. It is
        // deleted afterwards.
        QCOMPARE(shown.first(), QStringLiteral("TfmLessons=Формирование теста modal"));
        QCOMPARE(windows.first(), existing);
        QVERIFY(reused.isNull());
    }

    // ---- bankcraft: the saved-test editor ----

    void editorShowsTheSavedTest() {
        // The editor needs a bankcraft context. The saved test here is task 5 with its name,
        // testing type 1 and programme 1.
        m_ctx = context(ProgramKind::Bankcraft);
        QPointer<TfmLessons> w = openEditor({5, "Сохранённый тест", 1, 1, 0});
        QCOMPARE(w->windowTitle(), QStringLiteral("Формирование теста - Сохранённый тест"));
        QCOMPARE(w->role(), TfmLessons::Role::Editor);
        QCOMPARE(text(w, "lbTitle"), QStringLiteral("Экзамен"));
        QCOMPARE(text(w, "lbProg"), QStringLiteral("Охрана труда"));
        // Two topics of programme 1.
        QCOMPARE(text(w, "lbTemaCnt"), QStringLiteral("2"));
        // Only documents paired with the topic; rows of unknown topics or documents are skipped.
        QCOMPARE(rows(grid(w, "dxTema"), 5),
                 (QStringList{"1|0|Общие требования|8|4", "2|0|Электробезопасность|4|3"}));
        QCOMPARE(rows(grid(w, "sgDoc"), 5), QStringList{"||{10/0} Инструкция А\n\n{11/0} Инструкция Б|8|4"});
        QCOMPARE(text(w, "lbQuestTemSel"), QStringLiteral("4"));
        // 4 + 3 = 7 selected, as in the saved test loaded in testdesk.
        QCOMPARE(text(w, "lbQuestSel"), QStringLiteral("7"));
        // No employee, date or launch in this role.
        for (const char* name : {"bPers", "dtDate", "dtNextDate", "bTest", "lbQuestCnt"})
            QVERIFY2(!w->findChild<QWidget*>(name), name);
    }

    void editorSavesEveryGroupMemberInOneTransaction() {
        m_ctx = context(ProgramKind::Bankcraft);
        // Testing type 2 is given, so the save visibly rewrites TASK.TESTCODE from 1 to 2.
        QPointer<TfmLessons> w = openEditor({5, "Сохранённый тест", 2, 1, 0});
        QSignalSpy saved(w.data(), &TfmLessons::saved);
        QTableWidget* sgDoc = grid(w, "sgDoc");
        // The group row of topic 1 gets 6, which is written to each member document.
        typeCount(sgDoc, 0, "6");
        // Topic 2's doc 20 gets 2.
        grid(w, "dxTema")->setCurrentCell(1, 2);
        typeCount(sgDoc, 0, "2");
        click(w, "bSave");
        QVERIFY(m_msgs.shown.isEmpty());
        // Exactly one saved signal, after which the window closes.
        QCOMPARE(saved.count(), 1);
        QTRY_VERIFY(w.isNull());
        db::Transaction tr(*m_bank);
        // The rows for doc 12 and topic 9, which the editor skipped, are gone. Only what the
        // window showed is written back.
        QCOMPARE(taskListRows(tr), (QStringList{"1/0 10/0 n=6 g=1", "1/0 11/0 n=6 g=1", "2/0 20/0 n=2 g=0"}));
        const db::Row task = db::query(tr, "select * from TASK where TASKCODE = 5").first();
        QCOMPARE(QStringLiteral("%1/%2 %3")
                     .arg(task.integer("PROGCODE"))
                     .arg(task.integer("PROGLEVEL"))
                     .arg(task.integer("TESTCODE")),
                 QStringLiteral("1/0 2"));
        tr.commit();
    }

    void refusedSaveTakesEverythingBackAndStays() {
        m_ctx = context(ProgramKind::Bankcraft);
        db::Transaction& setup = m_bank->defaultTransaction();
        // The exception is committed before the trigger that raises it is created.
        db::exec(setup, "CREATE EXCEPTION TASK_FAULT 'task list refused'");
        setup.commit();
        // The trigger refuses any insert of a topic-2 row, so the save fails partway.
        db::exec(setup,
                 "CREATE TRIGGER TASK_FAULT_TRG FOR TASKLIST BEFORE INSERT AS BEGIN IF (NEW.TEMACODE = 2) "
                 "THEN EXCEPTION TASK_FAULT; END");
        setup.commit();
        QPointer<TfmLessons> w = openEditor({5, "Сохранённый тест", 2, 1, 0});
        QSignalSpy saved(w.data(), &TfmLessons::saved);
        typeCount(grid(w, "sgDoc"), 0, "6");
        click(w, "bSave");
        QCOMPARE(m_msgs.shown.size(), 1);
        QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_msgs.last().text, QStringLiteral("Сохранение прервано!"));
        QCOMPARE(m_msgs.last().icon, MessageService::Icon::Error);
        QCOMPARE(saved.count(), 0);
        QVERIFY(w && w->isVisible());
        db::Transaction tr(*m_bank);
        // All five original rows and TESTCODE 1 remain: nothing of the refused save is kept.
        QCOMPARE(taskListRows(tr), kSavedRows);
        QCOMPARE(db::scalar(tr, "select TESTCODE from TASK where TASKCODE = 5").toInt(), 1);
        tr.commit();
        // The window still holds what was entered.
        QCOMPARE(grid(w, "sgDoc")->item(0, 4)->text(), QStringLiteral("6"));
    }

    void saveIsRefusedWithoutChoices_data() {
        QTest::addColumn<int>("testCode");
        QTest::addColumn<int>("progCode");
        QTest::addColumn<bool>("counts");
        QTest::addColumn<QString>("message");
        QTest::newRow("no type") << 0 << 1 << true << "Выберите ТИП ТЕСТИРОВАНИЯ";
        QTest::newRow("no programme") << 1 << 0 << true << "Выберите ПРОГРАММУ";
        QTest::newRow("nothing chosen") << 1 << 1 << false << "Задайте количество вопросов по документам";
    }
    void saveIsRefusedWithoutChoices() {
        QFETCH(int, testCode);
        QFETCH(int, progCode);
        QFETCH(bool, counts);
        QFETCH(QString, message);
        m_ctx = context(ProgramKind::Bankcraft);
        // Emptying the task list leaves no document with a count.
        if (!counts) {
            db::exec(m_bank->defaultTransaction(), "delete from TASKLIST");
            m_bank->defaultTransaction().commit();
        }
        QPointer<TfmLessons> w = openEditor({5, "Сохранённый тест", testCode, progCode, 0});
        click(w, "bSave");
        QCOMPARE(m_msgs.shown.size(), 1);
        QCOMPARE(m_msgs.last().caption, kAttention);
        QCOMPARE(m_msgs.last().text, message);
        QVERIFY(w && w->isVisible());
        db::Transaction tr(*m_bank);
        // The refused save wrote nothing: the five rows remain, or none when the list was emptied
        // first.
        QCOMPARE(taskListRows(tr).size(), counts ? kSavedRows.size() : 0);
    }

    // The editor chooses its type in the testing-type editor: "Выбрать" names the type, leaving the
    // window without it leaves none.
    void editorChoosesItsTestingTypeInTheTypeEditor() {
        m_ctx = context(ProgramKind::Bankcraft);
        QPointer<TfmLessons> w = openEditor({5, "Сохранённый тест", 1, 1, 0});
        bool choose = true;
        QList<TfmTestType::Role> roles;
        // Only TfmTestType dialogs are handled, and any other dialog is rejected. The choose flag
        // decides whether bSelect is pressed.
        w->setModalRunner([&](QDialog& d) {
            auto* types = qobject_cast<TfmTestType*>(&d);
            if (!types)
                return int(QDialog::Rejected);
            roles << types->role();
            types->rows().last();
            if (choose)
                click(&d, "bSelect");
            return d.result();
        });
        click(w, "bTestType");
        QCOMPARE(text(w, "lbTitle"), QStringLiteral("Самоконтроль"));
        QCOMPARE(w->testContext().TestCode, 2);
        // The second opening closes without selecting, which clears the title and leaves no type.
        choose = false;
        click(w, "bTestType");
        QCOMPARE(text(w, "lbTitle"), QString());
        // In the editor, both openings use the testing-type window in its Editor role.
        QCOMPARE(roles, (QList<TfmTestType::Role>{TfmTestType::Role::Editor, TfmTestType::Role::Editor}));
        click(w, "bSave");
        // Without a type, the save is refused with the type message.
        QCOMPARE(m_msgs.last().text, QStringLiteral("Выберите ТИП ТЕСТИРОВАНИЯ"));
    }
};

// QTEST_MAIN creates the application object and runs every private slot of TstLessons.
QTEST_MAIN(TstLessons)
#include "tst_lessons.moc"

// The testing-type window in both roles, driven headless over a real question bank: the picker of
// testdesk hands the whole row on (through the main window into the testing context), the editor
// of bankcraft writes each change at once and lands on the specified row afterwards, and only the
// value group of the row's scoring method shows.
#include "WidgetDriver.h"
#include "AppContext.h"
#include "RecordingMessages.h"
#include "RowSet.h"
#include "Statement.h"
#include "TestDatabases.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmMain.h"
#include "testdesk/ui/TfmTestType.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using testdesk::TestingType;
using testdesk::TfmTestType;
using Role = TfmTestType::Role;

// Registering the struct lets QTest::addColumn<TestingType> and QFETCH carry a whole expected row
// through the data-driven picker test.
Q_DECLARE_METATYPE(TestingType)

namespace {

// A two-line examiner text with a CRLF break. It is stored in row 1 and is also kMarks.Examiner,
// so the picker test checks that the line break reaches the choice intact.
const QString kBoard = QStringLiteral("Иванов И.И.\r\nПетров П.П.");

// Every member by name, so a comparison shows which one is wrong.
QStringList describe(const TestingType& t) {
    // Precision 15 prints 0.86 as "0.86" rather than with binary noise, yet still tells a shown
    // 0.86 from a stored 0.857.
    auto n = [](double v) { return QString::number(v, 'g', 15); };
    // One "Name=value" entry per member, in declaration order. A QCOMPARE of two such lists
    // therefore reports the first differing member. Bools go through arg() and print as "true" or
    // "false".
    return {"TestCode=" + QString::number(t.TestCode),
            "TestType=" + QString::number(t.TestType),
            "TestName=" + t.TestName,
            "Examiner=" + t.Examiner,
            "Correct=" + n(t.Correct),
            "Wrong=" + n(t.Wrong),
            "Missed=" + n(t.Missed),
            "Ex=" + n(t.Ex),
            "Good=" + n(t.Good),
            "Satisf=" + n(t.Satisf),
            "TestTime=" + QString::number(t.TestTime),
            "NextDateYears=" + n(t.NextDateYears),
            QStringLiteral("KeepQuest=%1").arg(t.KeepQuest),
            QStringLiteral("ShowAnsCnt=%1").arg(t.ShowAnsCnt),
            QStringLiteral("ShowNextDate=%1").arg(t.ShowNextDate)};
}

// Copies just the fifteen testing-type members of the context, in TestingType's aggregate order.
// Other context members such as PersCode stay out of the comparison and are checked separately.
TestingType typeOf(const testdesk::TestContext& tc) {
    return {tc.TestCode, tc.TestType,      tc.TestName,  tc.Examiner,   tc.Correct,
            tc.Wrong,    tc.Missed,        tc.Ex,        tc.Good,       tc.Satisf,
            tc.TestTime, tc.NextDateYears, tc.KeepQuest, tc.ShowAnsCnt, tc.ShowNextDate};
}

// The rows as the window shows them: the stored values of the rounded columns have more decimals.
const TestingType kMarks{
    1, 1, "Аттестация по охране труда", kBoard, 1, -0.5, 0.25, 0.86, 0.7, 0.55, 30, 1.5, true, false, true};
// Both expectations hold the shown, rounded values. Row 1 stores Ex 0.857 and Satisf 0.554, which
// are expected as 0.86 and 0.55. Row 2 stores 2.346 and 0.333, expected as 2.35 and 0.33. Here
// ShowNextDate is false because the stored flag is 2, and ShowAnsCnt is true from A=1.
const TestingType kPoints{
    2, 2, "Проверка знаний", "Комиссия №2", 2.35, -0.75, 0.5, 0.9, 0.8, 0.6, 45, 0.33, false, true, false};

// A choice made before the window opened.
TestingType previous() {
    // TestCode 99 matches no row, so any comparison with previous() shows at once whether the
    // window overwrote the caller's choice or left it alone.
    TestingType t;
    t.TestCode = 99;
    t.TestType = 1;
    t.TestName = QStringLiteral("прежний");
    return t;
}

// Reads what the window displays in a named line edit rather than the row set's value. This lets
// tests check rounding and decimal commas.
QString shown(QWidget* window, const QString& name) {
    return window->findChild<QLineEdit*>(name)->text();
}

} // namespace

// Each test gets its own bank file from init. Deletes and inserts in one slot therefore never
// reach the next, and cleanup tears windows down before the database they use.
class TstTestType : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Supplies the bank file each init creates and the connection parameters stored() uses for its
    // second attachment.
    TestDatabases m_dbs;
    // The test's own attachment. Its default transaction fills the table and, in one test, empties
    // it, with each change committed before a window reads it.
    std::unique_ptr<db::Connection> m_bank;
    // Records every message box and hands out queued answers to questions. It is reset in init so
    // counts start at zero per test.
    RecordingMessages m_msgs;
    // The bankcraft context most windows open against. It is released in cleanup before m_bank.
    std::unique_ptr<AppContext> m_ctx;
    // Incremented per init so that every test's bank file has a distinct name.
    int m_n = 0;

    // Four rows: code 1 with method 1, code 2 with method 2 and code 3 with method 3. Code 4 gets
    // only a code and a name, leaving every other column null.
    void fillTypes() {
        // All inserts share this transaction and become visible to other attachments only at the
        // commit below.
        db::Transaction& tr = m_bank->defaultTransaction();
        const QString ins = QStringLiteral("insert into TESTOPT (TESTCODE, TESTNAME, TESTTYPE, CORRECT, "
                                           "WRONG, MISSED, EX, GOOD, SATISF, TESTTIME, "
                                           "EXAMINER, KEEPQUEST, SHOWANSCNT, NEXTDATE, SHOWNEXTDATE) values "
                                           "(:C, :N, :T, :Co, :W, :M, :Ex, :G, :S, "
                                           ":Tm, :E, :K, :A, :Nd, :Sn)");
        // Flags K=1, A=0, Sn=1 become true, false, true in kMarks. Ex and Satisf carry a third
        // decimal that the window rounds away.
        db::exec(tr, ins,
                 {{"C", 1},
                  {"N", kMarks.TestName},
                  {"T", 1},
                  {"Co", 1.0},
                  {"W", -0.5},
                  {"M", 0.25},
                  {"Ex", 0.857},
                  {"G", 0.7},
                  {"S", 0.554},
                  {"Tm", 30},
                  {"E", kBoard},
                  {"K", 1},
                  {"A", 0},
                  {"Nd", 1.5},
                  {"Sn", 1}});
        // SHOWNEXTDATE 2 is not 1, so no next date.
        db::exec(tr, ins,
                 {{"C", 2},
                  {"N", kPoints.TestName},
                  {"T", 2},
                  {"Co", 2.346},
                  {"W", -0.75},
                  {"M", 0.5},
                  {"Ex", 0.9},
                  {"G", 0.8},
                  {"S", 0.6},
                  {"Tm", 45},
                  {"E", kPoints.Examiner},
                  {"K", 0},
                  {"A", 1},
                  {"Nd", 0.333},
                  {"Sn", 2}});
        // The only row with method 3, so it is where gbWeight3 shows. It also has zero test time
        // and an empty examiner.
        db::exec(tr, ins,
                 {{"C", 3},
                  {"N", "Штрафы"},
                  {"T", 3},
                  {"Co", 3.0},
                  {"W", -1.0},
                  {"M", 0.1},
                  {"Ex", 0.95},
                  {"G", 0.85},
                  {"S", 0.65},
                  {"Tm", 0},
                  {"E", ""},
                  {"K", 0},
                  {"A", 0},
                  {"Nd", 2.0},
                  {"Sn", 0}});
        // Row 4 has no TESTTYPE and no values. The picker must hand on zero, empty and false for
        // every null column, and no value group is chosen for it.
        db::exec(tr, "insert into TESTOPT (TESTCODE, TESTNAME) values (4, 'Без метода')");
        // With the generator at 10, the next code drawn is 11, which the insert test expects in
        // edTestCode.
        db::exec(tr, "SET GENERATOR GN_TESTCODE TO 10");
        // Committed so that the windows' own attachment and stored() both see the four rows.
        tr.commit();
    }

    // Values as a second attachment sees them, so only what was committed counts.
    db::Rows stored(const QString& sql) {
        // A fresh connection to the same file sees only committed data. A change held open in the
        // window's transaction would not show here.
        db::Connection other(TestDatabases::params(m_bank->databaseName()));
        other.open();
        return db::query(other.defaultTransaction(), sql);
    }
    // Names in TESTCODE order, used to check what deletes, cancels and refused saves left in the
    // table.
    QStringList storedNames() {
        QStringList out;
        for (const db::Row& r : stored("select TESTNAME from TESTOPT order by TESTCODE"))
            out << r.text("TESTNAME");
        return out;
    }

    // Both folders point at the temporary directory, with the INI file inside it, and messages go
    // to m_msgs. Only the bank's database name is set, aimed at this test's file.
    std::unique_ptr<AppContext> context(ProgramKind kind) {
        auto ctx = std::make_unique<AppContext>(kind, m_tmp.path(), m_tmp.path(),
                                                QDir(m_tmp.path()).filePath("program.INI"), &m_msgs);
        ctx->DB_BTZ().setDatabaseName(m_bank->databaseName());
        return ctx;
    }

    // The window is created on the heap and shown without a modal loop, so tests can click through
    // it. The QPointer turns null when the window deletes itself on closing, and cleanup deletes
    // any that remain.
    QPointer<TfmTestType> open(Role role, TestingType* choice) {
        auto* w = new TfmTestType(*m_ctx, role, choice);
        w->show();
        return w;
    }

  private slots:
    // Order matters: the bank must exist before context() reads its database name.
    void init() {
        m_msgs = RecordingMessages();
        m_bank = m_dbs.createBank(QStringLiteral("types%1.fdb").arg(++m_n));
        fillTypes();
        m_ctx = context(ProgramKind::Bankcraft);
    }
    void cleanup() {
        // Windows still open are deleted first, while the context and connection they hold are
        // still alive.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfmTestType*>(w))
                delete w;
        // A question that no test queued an answer for fails the test here, listing the questions.
        QVERIFY2(m_msgs.unexpectedQuestions.isEmpty(), qPrintable(m_msgs.unexpectedQuestions.join("; ")));
        // The context goes before the bank connection it was pointed at.
        m_ctx.reset();
        m_bank.reset();
    }

    // ---- picker ----

    void pickerHandsOnEveryMemberOfTheCurrentRow_data() {
        // Row index to move to from the first row, and the full TestingType the choice should
        // become.
        QTest::addColumn<int>("row");
        QTest::addColumn<TestingType>("expected");
        QTest::newRow("mark scale, flags 1/0/1") << 0 << kMarks;
        QTest::newRow("points, next-date flag 2") << 1 << kPoints;
        // Index 3 is code 4, whose null columns come out as 0, empty text and false.
        QTest::newRow("no values at all")
            << 3 << TestingType{4, 0, "Без метода", "", 0, 0, 0, 0, 0, 0, 0, 0, false, false, false};
    }
    void pickerHandsOnEveryMemberOfTheCurrentRow() {
        QFETCH(int, row);
        QFETCH(TestingType, expected);
        TestingType choice = previous();
        QPointer<TfmTestType> w = open(Role::Picker, &choice);
        // The window opens on index 0, so row clicks of nbNext reach index row.
        for (int i = 0; i < row; ++i)
            click(w, "nbNext");
        // Selecting copies every member of the current row into choice and closes the window.
        click(w, "bSelect");
        QCOMPARE(describe(choice), describe(expected));
        // QTRY_VERIFY keeps processing events until the window is gone, since its deletion may
        // come after the click returns.
        QTRY_VERIFY(w.isNull());
        // The rounding is only shown: the bank keeps its values.
        QCOMPARE(stored("select EX from TESTOPT where TESTCODE = 1").first().number("EX"), 0.857);
    }

    // First, moving to the last row and then closing without selecting leaves previous()
    // untouched. Then, selecting over an empty table writes a default-constructed type.
    void pickerClosedOtherwiseOrOverAnEmptyTable() {
        TestingType choice = previous();
        QPointer<TfmTestType> w = open(Role::Picker, &choice);
        click(w, "nbLast");
        w->close();
        QCOMPARE(describe(choice), describe(previous()));
        QTRY_VERIFY(w.isNull());

        // Emptied and committed through the test's own attachment, so the window opened next finds
        // no rows.
        db::exec(m_bank->defaultTransaction(), "delete from TESTOPT");
        m_bank->defaultTransaction().commit();
        w = open(Role::Picker, &choice);
        click(w, "bSelect");
        QCOMPARE(describe(choice), describe(TestingType{})); // TestCode 0: no type chosen
    }

    void pickerOffersNoWayToChangeTheTable() {
        TestingType choice;
        QPointer<TfmTestType> w = open(Role::Picker, &choice);
        // isVisibleTo(w) judges visibility relative to the window, whatever its own state. Sorting
        // makes the result independent of findChildren order.
        auto visibleNames = [&](const QList<QAbstractButton*>& buttons) {
            QStringList out;
            for (const QAbstractButton* b : buttons)
                if (b->isVisibleTo(w))
                    out << b->objectName();
            out.sort();
            return out;
        };
        // Of the navigator's buttons, only the four moving ones may show. Insert, delete, cancel
        // and the like must be hidden.
        QCOMPARE(visibleNames(w->navigator()->findChildren<QAbstractButton*>()),
                 (QStringList{"nbFirst", "nbLast", "nbNext", "nbPrior"}));
        // The QPushButton list is copied into a QAbstractButton list to fit the lambda's
        // parameter.
        QList<QAbstractButton*> pushButtons;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            pushButtons << b;
        QCOMPARE(visibleNames(pushButtons), QStringList{"bSelect"});
        QCOMPARE(w->findChild<QPushButton*>("bSelect")->text(), QStringLiteral("Выбрать / Выход"));
        // Typing into the read-only name must leave row 1's name displayed.
        typeInto(w, "edTestName", "Изменено");
        QCOMPARE(shown(w, "edTestName"), kMarks.TestName);
        QVERIFY(!w->findChild<QCheckBox*>("cbKeepQuest")->isEnabled());
        QVERIFY(!w->findChild<QAbstractButton*>("rbTestType2")->isEnabled());
        QVERIFY(w->findChild<QPlainTextEdit*>("mExaminer")->isReadOnly());
    }

    // Each type shows the group of its scoring method; the window stays as wide as it opened.
    void windowKeepsItsWidthFromTypeToType() {
        TestingType choice;
        QPointer<TfmTestType> w = open(Role::Picker, &choice);
        // Waiting for exposure makes the width the laid-out one, not the size before showing.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const int width = w->width();
        QSet<QString> groupsSeen;
        // Forth and back, so that every group follows every other.
        for (int i : {0, 1, 2, 3, 2, 1, 0, 2, 0}) {
            // The index sequence includes 3, whose row has no method, so one check runs with the
            // groups left over from row 2.
            w->rows().setCurrentIndex(i);
            // Lets pending layout changes take effect before the width is measured.
            QCoreApplication::processEvents();
            // Plain isVisible works here because the window itself is shown.
            for (const char* g : {"gbMarks", "gbWeight2", "gbWeight3"})
                if (w->findChild<QWidget*>(g)->isVisible())
                    groupsSeen << g;
            QCOMPARE(w->width(), width);
        }
        // All three groups appeared at some step, so every one of them was part of the width
        // check.
        QCOMPARE(groupsSeen.size(), 3);
    }

    // The main window's "Типы тестирования": the picker's choice goes into the testing context,
    // and a picker closed without choosing leaves it as it was.
    void mainWindowCopiesTheChoiceIntoTheTestingContext() {
        // A testdesk context with its data module and main window. The main window's "Типы
        // тестирования" action opens the picker.
        auto ctx = context(ProgramKind::Testdesk);
        testdesk::Tdm dm(*ctx);
        testdesk::TfmMain main(*ctx, dm);
        // PersCode and ProgCode are set beforehand to catch any write beyond the testing-type
        // members.
        testdesk::TestContext& tc = dm.testContext();
        tc.PersCode = 5;
        tc.ProgCode = 7;
        // Switches the runner between selecting and just leaving the dialog.
        bool choose = true;
        int shownWindows = 0;
        // Stands in for the modal loop. It shows the dialog, moves to the second row, selects if
        // asked, and returns the dialog's result to the main window.
        main.setModalRunner([&](QDialog& d) {
            ++shownWindows;
            d.show();
            click(&d, "nbNext");
            if (choose)
                click(&d, "bSelect");
            return d.result();
        });
        main.findChild<QAction*>("nTestType")->trigger();
        QCOMPARE(shownWindows, 1);
        // The second row was selected, so the context now holds kPoints in full.
        QCOMPARE(describe(typeOf(tc)), describe(kPoints));
        QCOMPARE(tc.PersCode, 5); // only the testing-type members are written
        QCOMPARE(tc.ProgCode, 7);

        // Without bSelect, the second run must leave the context as the first run set it.
        choose = false;
        main.findChild<QAction*>("nTestType")->trigger();
        QCOMPARE(shownWindows, 2);
        QCOMPARE(describe(typeOf(tc)), describe(kPoints));
        QVERIFY(m_msgs.shown.isEmpty());
    }

    // ---- editor ----

    void editorEditsOnlyAfterEditAndSavesAtOnce() {
        // Even a choice passed in filled is reset to TestCode 0 when the editor opens.
        TestingType choice = previous();
        QPointer<TfmTestType> w = open(Role::Editor, &choice);
        QCOMPARE(choice.TestCode, 0); // opening forgets the editor's choice
        auto* save = w->findChild<QAbstractButton*>("bSave");
        auto* edit = w->findChild<QAbstractButton*>("bEdit");
        // Browsing: save is disabled until bEdit is pressed.
        QVERIFY(!save->isEnabled());
        click(w, "nbNext");
        // The text typed while browsing must not reach the field.
        typeInto(w, "edTestName", "Не принято"); // browsing: nothing can be typed
        QCOMPARE(shown(w, "edTestName"), kPoints.TestName);
        QCOMPARE(w->rows().state(), RowSet::State::Browse);

        click(w, "bEdit");
        QVERIFY(save->isEnabled());
        QVERIFY(!edit->isEnabled());
        QCOMPARE(shown(w, "edEx"), "0,9"); // the Russian way, whatever the system's locale
        QCOMPARE(shown(w, "edCorrect2"), "2,35"); // shown rounded
        typeInto(w, "edTestName", "Проверка знаний 2026");
        typeInto(w, "edTestTime", "50");
        // MISSED is bound to a field in both weight groups, so the copy in group 3 updates with
        // group 2.
        typeInto(w, "edMissed2", "0,4");
        QCOMPARE(shown(w, "edMissed3"), "0,4"); // the same column in the other group follows
        // Saving commits at once and returns to browsing on the same row, index 1.
        click(w, "bSave");
        QVERIFY(!save->isEnabled());
        QVERIFY(edit->isEnabled());
        QCOMPARE(w->rows().currentIndex(), 1);
        QCOMPARE(shown(w, "edTestName"), "Проверка знаний 2026");

        // Read through the second attachment, so these values prove the save was committed.
        const db::Row row = stored("select * from TESTOPT where TESTCODE = 2").first();
        QCOMPARE(row.text("TESTNAME"), "Проверка знаний 2026");
        QCOMPARE(row.integer("TESTTIME"), 50);
        QCOMPARE(row.number("MISSED"), 0.4);
        QCOMPARE(row.number("CORRECT"), 2.346); // untouched: the displayed rounding is not written back
        // NEXTDATE keeps its three decimals although the window shows it rounded.
        QCOMPARE(row.number("NEXTDATE"), 0.333);
        QVERIFY(m_msgs.shown.isEmpty());
    }

    void refusedSaveIsShownAndTheRowStaysInEditing() {
        TestingType choice;
        QPointer<TfmTestType> w = open(Role::Editor, &choice);
        click(w, "bEdit");
        // 300 characters exceed the TESTNAME column, so the database refuses the save.
        typeInto(w, "edTestName", QString(300, u'Я')); // longer than the column
        click(w, "bSave");
        // Exactly one message, an error box, and the row set stays in editing with save still
        // enabled.
        QCOMPARE(m_msgs.shown.size(), 1);
        QCOMPARE(m_msgs.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(m_msgs.last().icon, MessageService::Icon::Error);
        QCOMPARE(w->rows().state(), RowSet::State::Edit);
        QVERIFY(w->findChild<QAbstractButton*>("bSave")->isEnabled());
        // Cancel drops the too-long name, and the stored first name proves nothing was written.
        click(w, "nbCancel");
        QCOMPARE(storedNames().first(), kMarks.TestName);
    }

    void insertDrawsTheCodeAndSaveWritesTheNewType() {
        TestingType choice;
        QPointer<TfmTestType> w = open(Role::Editor, &choice);
        click(w, "nbInsert");
        // The code is drawn from the generator at insert time, before saving: 10 becomes 11.
        QCOMPARE(shown(w, "edTestCode"), "11");
        QVERIFY(w->findChild<QAbstractButton*>("bSave")->isEnabled());
        typeInto(w, "edTestName", "Новый тип");
        // Method 3 shows group 3, whose edWrong3 field is bound to WRONG.
        click(w, "rbTestType3");
        typeInto(w, "edWrong3", "-2");
        // A single click sets ShowNextDate. KeepQuest is never touched and is expected stored as
        // 0.
        w->findChild<QCheckBox*>("cbShowNextDate")->click();
        click(w, "bSave");
        const db::Rows rows = stored("select * from TESTOPT where TESTCODE = 11");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().text("TESTNAME"), "Новый тип");
        QCOMPARE(rows.first().integer("TESTTYPE"), 3);
        QCOMPARE(rows.first().number("WRONG"), -2.0);
        QCOMPARE(rows.first().integer("SHOWNEXTDATE"), 1);
        QCOMPARE(rows.first().integer("KEEPQUEST"), 0);
        // After saving, the row set stays on the new row with code 11.
        QCOMPARE(w->rows().value("TESTCODE").toInt(), 11);
    }

    void navigatorCancelDropsTheChangeAndKeepsTheRowNumber_data() {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("edit") << false;
        QTest::newRow("insert") << true;
    }
    // Both an edit and an insert started at index 2 are cancelled there. The row set must be back
    // on index 2 with nothing stored.
    void navigatorCancelDropsTheChangeAndKeepsTheRowNumber() {
        QFETCH(bool, inserting);
        TestingType choice;
        QPointer<TfmTestType> w = open(Role::Editor, &choice);
        click(w, "nbNext");
        click(w, "nbNext");
        // The data column picks between starting an insert and starting an edit of the current
        // row.
        click(w, inserting ? "nbInsert" : "bEdit");
        typeInto(w, "edTestName", "брошено");
        click(w, "nbCancel");
        QCOMPARE(w->rows().state(), RowSet::State::Browse);
        QCOMPARE(w->rows().currentIndex(), 2);
        QCOMPARE(shown(w, "edTestName"), "Штрафы");
        QVERIFY(!w->findChild<QAbstractButton*>("bSave")->isEnabled());
        QVERIFY(w->findChild<QAbstractButton*>("bEdit")->isEnabled());
        // All four stored names are as filled. Neither the edited name nor an inserted row reached
        // the table.
        QCOMPARE(storedNames(), (QStringList{kMarks.TestName, kPoints.TestName, "Штрафы", "Без метода"}));
    }

    // Declining keeps index 2. Confirming at index 2 lands on the row before, index 1. Confirming
    // at index 0 lands on the new first row, index 0.
    void deleteAsksAndLandsOnTheSpecifiedRow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<int>("currentAfter");
        const QStringList all{kMarks.TestName, kPoints.TestName, "Штрафы", "Без метода"};
        QTest::newRow("declined: the same row") << 2 << false << all << 2;
        QTest::newRow("confirmed: the row before")
            << 2 << true << QStringList{kMarks.TestName, kPoints.TestName, "Без метода"} << 1;
        QTest::newRow("confirmed first: the new first")
            << 0 << true << QStringList{kPoints.TestName, "Штрафы", "Без метода"} << 0;
    }
    void deleteAsksAndLandsOnTheSpecifiedRow() {
        QFETCH(int, row);
        QFETCH(bool, answer);
        QFETCH(QStringList, remaining);
        QFETCH(int, currentAfter);
        TestingType choice;
        QPointer<TfmTestType> w = open(Role::Editor, &choice);
        w->rows().setCurrentIndex(row);
        // The name is read before deleting, as the question quotes it.
        const QString name = w->rows().value("TESTNAME").toString();
        // Queued before the click, since the question is asked while the click is handled.
        m_msgs.answers.enqueue(answer);
        click(w, "nbDelete");
        QCOMPARE(m_msgs.shown.size(), 1);
        QCOMPARE(m_msgs.last().caption, "Внимание!");
        QCOMPARE(m_msgs.last().text, "Удалить \"" + name + "\"?");
        QCOMPARE(storedNames(), remaining);
        QCOMPARE(w->rows().currentIndex(), currentAfter);
        // The edit shows the name at the landing index among the remaining rows.
        QCOMPARE(shown(w, "edTestName"), remaining.at(currentAfter));
    }

    void exitDropsAnEditAndSelectRemembersCodeAndName() {
        TestingType choice;
        QPointer<TfmTestType> w = open(Role::Editor, &choice);
        click(w, "bEdit");
        typeInto(w, "edTestName", "не сохранено");
        // Exit closes the window and drops the pending edit without saving.
        click(w, "bExit");
        QTRY_VERIFY(w.isNull());
        QCOMPARE(storedNames().first(), kMarks.TestName);
        QCOMPARE(choice.TestCode, 0); // closed without "Выбрать": none chosen

        // A second editor on the same choice. Selecting the last row sets only the code and the
        // name checked here.
        w = open(Role::Editor, &choice);
        click(w, "nbLast");
        click(w, "bSelect");
        QCOMPARE(choice.TestCode, 4);
        QCOMPARE(choice.TestName, "Без метода");
        QTRY_VERIFY(w.isNull());
    }

    // ---- the value groups ----

    void onlyTheGroupOfTheScoringMethodShows() {
        TestingType choice;
        QPointer<TfmTestType> w = open(Role::Editor, &choice);
        // One character per group, in the order marks, weight 2, weight 3, with '1' for visible.
        // For example, "010" means only gbWeight2 shows.
        auto visible = [&] {
            QString out;
            for (const char* g : {"gbMarks", "gbWeight2", "gbWeight3"})
                out += w->findChild<QGroupBox*>(g)->isVisibleTo(w) ? '1' : '0';
            return out;
        };
        // Row 1 has method 1, so only the mark group shows.
        QCOMPARE(visible(), "100");
        click(w, "nbNext");
        QCOMPARE(visible(), "010");
        click(w, "nbNext");
        QCOMPARE(visible(), "001");
        click(w, "nbNext");
        QCOMPARE(visible(), "001"); // no method: the groups stay as they were

        // Choosing a method while editing switches the group at once, before anything is saved.
        click(w, "nbFirst");
        click(w, "bEdit");
        // Clicking the method 2 button shows gbWeight2 while still editing.
        click(w, "rbTestType2");
        QCOMPARE(visible(), "010");
        // The change is not yet stored: the committed TESTTYPE is still 1.
        QCOMPARE(stored("select TESTTYPE from TESTOPT where TESTCODE = 1").first().integer("TESTTYPE"), 1);
        click(w, "nbCancel");
        // Cancel brings back the stored method 1 and its group.
        QCOMPARE(visible(), "100");
    }
};

// QTEST_MAIN creates the QApplication that widgets need and runs every private slot. init and
// cleanup run around each test and each data row.
QTEST_MAIN(TstTestType)
#include "tst_testtype.moc"

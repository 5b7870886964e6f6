// Saved tests in both roles over a real question bank: testdesk's "Выбрать тест" loads a test into
// the composition window (documents no longer paired left out, a test whose programme is gone with
// nothing chosen), and bankcraft's list names tests in place, deletes them and opens their editor.
#include "tst_bank_fixture.h"

#include "WidgetDriver.h"
#include "DataGrid.h"
#include "RecordNavigator.h"
#include "RowSet.h"
#include "testdesk/core/SavedTestLoader.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmLessons.h"
#include "testdesk/ui/TfmMain.h"
#include "testdesk/ui/TfmTaskList.h"

#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using bankfixture::Designer;
using bankfixture::dump;
using testdesk::TfmLessons;
using testdesk::TfmTaskList;

namespace {

// The composition as "topic: doc×count/group, ..." lines.
QStringList composition(const testdesk::TemaList& topics) {
    // Each topic becomes "TemaCode (SelCnt): DocCode×SelCnt/Grp, ...", so a line such as "2 (0): "
    // is a topic left with no documents and nothing to draw.
    QStringList out;
    for (const testdesk::TTema& t : topics) {
        QStringList docs;
        for (const testdesk::TDoc& d : t.Docs)
            docs << QStringLiteral("%1×%2/%3").arg(d.DocCode).arg(d.SelCnt).arg(d.Grp);
        out << QStringLiteral("%1 (%2): %3").arg(t.TemaCode).arg(t.SelCnt).arg(docs.join(QStringLiteral(", ")));
    }
    return out;
}

QString label(QWidget* window, const char* name) {
    // A missing label yields "<no name>" instead of a null dereference, so it shows up as a
    // mismatch in the comparison.
    auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

} // namespace

class TstSavedTests : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    // A fresh bank for each test function: created and filled in init, released in cleanup after
    // the leftover dialogs are gone.
    std::unique_ptr<db::Connection> m_bank;
    // Numbers the bank files, so each test function works on its own file: saved1.fdb, saved2.fdb
    // and so on.
    int m_file = 0;

    void run(const char* sql) {
        // Each statement is committed at once, so transactions opened afterwards by the code under
        // test see the change.
        db::exec(m_bank->defaultTransaction(), QString::fromUtf8(sql));
        m_bank->defaultTransaction().commit();
    }

  private slots:
    void init() {
        m_bank = m_dbs.createBank(QStringLiteral("saved%1.fdb").arg(++m_file), true, 1);
        bankfixture::fill(*m_bank);
        // Test 1 draws from both topics of its programme.
        run("insert into TASKLIST (TaskCode, TemaCode, TemaLevel, DocCode, DocLevel, QuestCnt, Grp) values "
            "(1, 2, 0, 10, 0, 1, 0)");
    }
    void cleanup() {
        deleteLeftoverDialogs();
        m_bank.reset();
    }

    // As saved, test 1 draws two questions of document 10 in topic 1 and one in topic 2; with that
    // pairing deleted, topic 2 stays but with count 0 and no documents; with the programme deleted
    // nothing is loaded and code, name, time and composition come back empty or zero.
    void aLoadedTestLeavesOutWhatIsNoLongerThere_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("progCode");
        QTest::addColumn<QString>("testName");
        QTest::addColumn<QStringList>("topics");
        QTest::newRow("as saved") << "" << 1 << "Экзамен" << QStringList{"1 (2): 10×2/0", "2 (1): 10×1/0"};
        QTest::newRow("a document unpaired since")
            << "delete from TEMADOC where TemaCode = 2 and DocCode = 10" << 1 << "Экзамен"
            << QStringList{"1 (2): 10×2/0", "2 (0): "};
        QTest::newRow("the programme gone") << "delete from PROGRAMM where ProgCode = 1" << 0 << "" << QStringList{};
    }
    void aLoadedTestLeavesOutWhatIsNoLongerThere() {
        QFETCH(QString, change);
        QFETCH(int, progCode);
        QFETCH(QString, testName);
        QFETCH(QStringList, topics);
        if (!change.isEmpty())
            run(change.toUtf8().constData());
        // TestCode starts at 99 so the check shows loadSavedTest overwrites it (with 1, or 0 when
        // the programme is gone), while PersCode 7 must come through untouched.
        testdesk::TestContext tc;
        tc.PersCode = 7;
        tc.TestCode = 99;
        db::Transaction tr(*m_bank);
        testdesk::loadSavedTest(tr, 1, tc);
        QCOMPARE(tc.ProgCode, progCode);
        QCOMPARE(tc.ProgLevel, 0);
        QCOMPARE(tc.ProgName, progCode ? QStringLiteral("Охрана труда") : QString());
        QCOMPARE(tc.TestCode, progCode ? 1 : 0);
        QCOMPARE(tc.TestName, testName);
        QCOMPARE(tc.TestTime, progCode ? 20 : 0);
        QCOMPARE(composition(tc.Composition), topics);
        QCOMPARE(tc.PersCode, 7);
    }

    // testdesk's "Выбрать тест": the list, the choice, the composition window ready to launch.
    void choosingATestShowsItReadyToLaunch_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("launch");
        QTest::newRow("a saved test") << "" << "Экзамен" << "Выберите ТЕСТИРУЕМОГО";
        QTest::newRow("its programme gone") << "delete from PROGRAMM where ProgCode = 1" << ""
                                            << "Выберите ТИП ТЕСТИРОВАНИЯ";
    }
    void choosingATestShowsItReadyToLaunch() {
        QFETCH(QString, change);
        QFETCH(QString, title);
        QFETCH(QString, launch);
        if (!change.isEmpty())
            run(change.toUtf8().constData());
        QTemporaryDir tmp;
        RecordingMessages messages;
        AppContext ctx(ProgramKind::Testdesk, tmp.path(), tmp.path(), QDir(tmp.path()).filePath("t.INI"), &messages);
        ctx.DB_BTZ().setParams(m_bank->params());
        testdesk::Tdm dm(ctx);
        testdesk::TfmMain main(ctx, dm);
        QStringList opened;
        QStringList seen;
        QPointer<TfmTaskList> list;
        // Stands in for running each dialog modally: the picker gets task 1 located and Enter
        // pressed; the composition window is shown, its labels read, "bTest" clicked and the
        // window closed; the dialog's own result is returned.
        main.setModalRunner([&](QDialog& d) {
            opened << d.objectName() + u'=' + d.windowTitle();
            if (auto* tests = qobject_cast<TfmTaskList*>(&d)) {
                list = tests;
                // The comparison with Role::Picker is a bool, so the text reads "picker=1" when
                // the list was opened for choosing.
                seen << QStringLiteral("picker=%1").arg(tests->role() == TfmTaskList::Role::Picker);
                tests->rows().locate({{"TASKCODE", 1}});
                // Enter chooses, as "Выбрать" does.
                QTest::keyClick(tests->grid()->view(), Qt::Key_Return);
            } else if (auto* w = qobject_cast<TfmLessons*>(&d)) {
                w->show();
                seen << QStringLiteral("active=%1").arg(QTest::qWaitForWindowActive(w));
                // For a saved test the labels read "Экзамен", "Охрана труда" and "3", the 2 plus 1
                // questions of its composition; with the programme gone all three are empty except
                // the count "0".
                seen << label(w, "lbTitle") << label(w, "lbProg") << label(w, "lbQuestSel");
                // Clicking "bTest" is expected to raise exactly one message: with a test loaded it
                // asks for the examinee, with nothing chosen it asks for the test type.
                click(w, "bTest");
                w->close();
            }
            return d.result();
        });
        click(&main, "bSelectTest");
        // The composition window's title carries the saved test's name "Тест 1" in both rows, even
        // when its programme is gone.
        QCOMPARE(opened, (QStringList{"TfmTaskList=Список тестов", "TfmLessons=Формирование теста - Тест 1"}));
        QCOMPARE(seen, (QStringList{"picker=1", "active=1", title, title.isEmpty() ? QString() : QStringLiteral("Охрана труда"),
                                    title.isEmpty() ? QStringLiteral("0") : QStringLiteral("3")}));
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(messages.last().text, launch);
        // The list closes with the composition window.
        QTRY_VERIFY(list.isNull());
        QCOMPARE(dm.testContext().ProgCode, title.isEmpty() ? 0 : 1);
    }

    // bankcraft's "Тесты": names typed in place, "Изменить" after posting, the editor's save read back.
    void theTestListNamesTestsInPlaceAndOpensTheirEditor() {
        Designer d(m_bank->params(), 1);
        bankfixture::Window<TfmTaskList> w(
            new TfmTaskList(*d.ctx, d.dm->dstTask(), d.dm->afterDelete(d.dm->dstTask())));
        QStringList opened;
        QStringList seen;
        // For the editor the runner records its role, programme and test type, sets column 4 of
        // the first document row to 1 and saves; the TASKLIST dump below shows topic 1 dropping
        // from 2 questions to 1.
        w->setModalRunner([&](QDialog& dialog) {
            opened << dialog.objectName() + u'=' + dialog.windowTitle();
            if (auto* editor = qobject_cast<TfmLessons*>(&dialog)) {
                const testdesk::TestContext& tc = editor->testContext();
                seen << QStringLiteral("editor=%1 prog=%2/%3 type=%4")
                            .arg(editor->role() == TfmLessons::Role::Editor)
                            .arg(tc.ProgCode)
                            .arg(tc.ProgLevel)
                            .arg(tc.TestCode);
                editor->findChild<QTableWidget*>("sgDoc")->item(0, 4)->setText("1");
                click(editor, "bSave");
            }
            return dialog.result();
        });
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("Справочник тестов"));
        RowSet& rows = w->rows();
        QTableView* view = w->grid()->view();

        rows.first();
        click(w, "nbInsert");
        // Insert puts the new row at index 3, after the three existing tests; posting it stores
        // TaskCode 4 with the typed name and empty programme and test type, which dump shows as
        // empty fields.
        QCOMPARE(rows.editIndex(), 3);
        typeText(view->indexWidget(view->currentIndex()), QStringLiteral("Вводный"));
        click(w, "nbPost");
        QCOMPARE(dump(*m_bank, "select TaskCode, TaskName, ProgCode, TestCode from TASK where TaskCode = 4"),
                 QStringList{QStringLiteral("4|Вводный||")});

        // A name being typed is saved before the editor opens, under the new name.
        rows.first();
        click(w, "nbEdit");
        QWidget* editor = view->indexWidget(view->currentIndex());
        QVERIFY(editor);
        // End moves the cursor past the existing name, so the typed suffix extends "Тест 1" rather
        // than replacing it.
        QTest::keyClick(editor, Qt::Key_End);
        typeText(editor, QStringLiteral(" (повторный)"));
        // The expected title, the stored TASK row and current index 0 show that the pending name
        // was posted before the editor opened, without moving off the row.
        click(w, "bEdit");
        QCOMPARE(opened, QStringList{"TfmLessons=Формирование теста - Тест 1 (повторный)"});
        QCOMPARE(seen, QStringList{"editor=1 prog=1/0 type=1"});
        QCOMPARE(dump(*m_bank, "select TaskName, ProgCode, ProgLevel, TestCode from TASK where TaskCode = 1"),
                 QStringList{QStringLiteral("Тест 1 (повторный)|1|0|1")});
        QCOMPARE(dump(*m_bank, "select TemaCode, DocCode, QuestCnt from TASKLIST where TaskCode = 1 order by 1"),
                 (QStringList{"1|10|1", "2|10|1"}));
        QCOMPARE(rows.currentIndex(), 0);

        // The navigator's deletion asks, takes the test's lines and lands on the row before.
        rows.setCurrentIndex(2);
        d.messages.answers.enqueue(true);
        click(w, "nbDelete");
        QCOMPARE(d.messages.last().text, QStringLiteral("Удалить\r\n\"Тест 3\"?"));
        QCOMPARE(rows.currentIndex(), 1);
        QCOMPARE(dump(*m_bank, "select count(*) from TASKLIST where TaskCode = 3"), QStringList{"0"});
    }
};

// A full QApplication is needed here, since the tests show windows and wait for them to become
// active.
QTEST_MAIN(TstSavedTests)
#include "tst_savedtests.moc"

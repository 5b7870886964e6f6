// The designer's lists from its main window to a test taken at a testing station, over the demo
// databases: a topic and a document are created through their lists and paired, the access level is
// raised so that both turn grey and read-only, a saved test is named and composed in "Тесты" ->
// "Изменить", and testdesk's "Выбрать тест" loads it and runs it to its protocol.
#include "GridDriver.h"
#include "AppContext.h"
#include "DataGrid.h"
#include "DemoWriter.h"
#include "RecordNavigator.h"
#include "RecordingMessages.h"
#include "RowSet.h"
#include "Statement.h"
#include "tst_demo_programs.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/TfmChangeDocList.h"
#include "bankcraft/ui/TfmDocList.h"
#include "bankcraft/ui/TfmMain.h"
#include "bankcraft/ui/TfmSetDBLevel.h"
#include "bankcraft/ui/TfmTemaDoc.h"
#include "bankcraft/ui/TfmTemaList.h"
#include "protocols/TfmPersList.h"
#include "protocols/TfmProtView.h"
#include "testdesk/core/RandomSource.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmLessons.h"
#include "testdesk/ui/TfmMain.h"
#include "testdesk/ui/TfmProgList.h"
#include "testdesk/ui/TfmTaskList.h"
#include "testdesk/ui/TfmTestType.h"
#include "testdesk/ui/TfmTesting.h"

#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using Button = RecordNavigator::Button;

namespace {

// The topic, document and test names are typed in by the designer pass and later used to find the
// same rows and to check window titles, labels and protocol fields.
const QString kTopic = QStringLiteral("Работы на высоте");
const QString kDoc = QStringLiteral("Правила по охране труда при работе на высоте");
const QString kTest = QStringLiteral("Допуск к работам на высоте");
// The programme and test type must exist in the demo databases: the designer and the station
// locate them by these codes, and the test fails if either is missing.
const int kProgramme = 2;
const int kTestType = 3;
// The examinee; the station picks this employee by FIO, and the protocol must carry the same name.
const QString kEmployee = QStringLiteral("Лебедева Анна Михайловна");

// Returns a placeholder naming the missing label instead of dereferencing null, so a missing
// widget shows up as a readable mismatch in QCOMPARE.
QString label(QWidget* window, const char* name) {
    auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// The new row of a level list seen after the level was raised: grey when another row is focused,
// with no Edit button and no typing in its cells when it is focused itself.
QString seenAfterRaise(DataGrid* grid, RecordNavigator* nav, const QVariantMap& key, const QString& nameField) {
    // Needs at least two rows, because the check moves the focus to another row.
    RowSet& rows = grid->rowSet();
    // locate makes the keyed row current, so the Edit button and the editable flag read next
    // belong to the focused new row.
    if (!rows.locate(key))
        return QStringLiteral("row not found");
    const int row = rows.currentIndex();
    const QModelIndex name = grid->model()->index(row, grid->model()->columnOf(nameField));
    const bool editHidden = nav->button(Button::Edit)->isHidden();
    const bool typable = grid->model()->flags(name) & Qt::ItemIsEditable;
    // Moves the focus away: row 0 goes to 1, any other row goes to 0. The new row is then
    // unfocused and shows its level colour rather than the focus colour.
    rows.setCurrentIndex(row == 0 ? 1 : 0);
    const bool grey = grid->model()->data(name, Qt::BackgroundRole).value<QColor>() == LevelColours::BelowLevel;
    return QStringLiteral("edit hidden=%1 typable=%2 grey=%3").arg(editHidden).arg(typable).arg(grey);
}

} // namespace

class BankcraftListsEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir m_demo;
    // Holds the working files of both programs; it is separate from the demo databases in m_demo.
    QTemporaryDir m_tmp;

  private slots:
    void listsMadeInTheDesignerGiveATestTakenAtTheStation();
};

void BankcraftListsEndToEnd::listsMadeInTheDesignerGiveATestTakenAtTheStation() {
    // Both programs below open the same demo databases, so the test saved by the designer is the
    // one the station loads.
    demo::writeDemo(m_demo.path(), false);
    // ---- the designer ----
    demoprograms::Designer designerProgram(m_demo.path(), m_tmp.path());
    AppContext& designer = designerProgram.ctx;
    RecordingMessages& designerMessages = designerProgram.messages;
    bankcraft::Tdm& dm = designerProgram.dm;
    bankcraft::TfmMain& main = designerProgram.main;

    // State shared by the window driver across nested windows: what it created, what it saw, and
    // the phase it is in.
    QStringList opened;
    QVariantMap topic, doc;
    int taskCode = 0;
    bool raised = false;
    QStringList afterRaise;
    QList<std::pair<int, int>> composed; // topic and document of each count set, in order
    // The windows as the runner is handed them (a failed check leaves the window's handling).
    const std::function<void(QDialog&)> driveDesigner = [&](QDialog& d) {
        opened << d.objectName();
        if (auto* topics = qobject_cast<bankcraft::TfmTemaList*>(&d)) {
            // Set after the level is raised. The list windows are then only inspected, not given
            // new rows.
            if (raised) {
                afterRaise << "topic: " + seenAfterRaise(topics->grid(), topics->navigator(), topic, "TEMANAME");
            } else {
                topics->show();
                insertNamed(*topics, topics->grid(), kTopic);
                // The key keeps the level with the code, so later lookups find the row at the
                // level it was created at, which is 1.
                topic = {{"TEMACODE", topics->rows().value("TEMACODE")}, {"TEMALEVEL", topics->rows().value("TEMALEVEL")}};
            }
            click(topics, "bExit");
        } else if (auto* docs = qobject_cast<bankcraft::TfmDocList*>(&d)) {
            if (raised) {
                afterRaise << "document: " + seenAfterRaise(docs->grid(), docs->navigator(), doc, "DOCNAME");
            } else {
                docs->show();
                insertNamed(*docs, docs->grid(), kDoc);
                doc = {{"DOCCODE", docs->rows().value("DOCCODE")}, {"DOCLEVEL", docs->rows().value("DOCLEVEL")}};
            }
            click(docs, "bExit");
        } else if (auto* pairs = qobject_cast<bankcraft::TfmTemaDoc*>(&d)) {
            // The new topic must be current before bChange, so the document change window opens
            // for it. That window is driven by the branch below, nested inside this one, and its
            // saved pairing is then listed here.
            QVERIFY(dm.dstTema().locate(topic));
            click(pairs, "bChange");
            QCOMPARE(pairs->documents().count(), 1);
            QCOMPARE(pairs->documents().rows().first().text("DOCNAME"), kDoc);
            click(pairs, "bExit");
        } else if (auto* change = qobject_cast<bankcraft::TfmChangeDocList*>(&d)) {
            change->show();
            QVERIFY(QTest::qWaitForWindowActive(change));
            auto* all = change->findChild<QTableWidget*>("sgAllDoc");
            const auto found = all->findItems(doc["DOCCODE"].toString(), Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            const QRect cell = all->visualItemRect(found.first());
            // The click selects the cell and the double-click moves the document into the linked
            // list, which must then hold exactly it.
            QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(all->viewport(), Qt::LeftButton, {}, cell.center());
            QCOMPARE(change->editor().linked().size(), 1);
            click(change, "bSave");
        } else if (auto* level = qobject_cast<bankcraft::TfmSetDBLevel*>(&d)) {
            // Level 2 is above the level 1 at which the topic and document were created, so both
            // fall below the current level.
            typeInto(level, "edSetLevel", "2");
            click(level, "bSet");
        } else if (auto* tests = qobject_cast<testdesk::TfmTaskList*>(&d)) {
            tests->show();
            insertNamed(*tests, tests->grid(), kTest);
            taskCode = tests->rows().value("TASKCODE").toInt();
            // bEdit opens the composition window, driven by the TfmLessons branch, before this
            // list is closed.
            click(tests, "bEdit");
            click(tests, "bExit");
        } else if (auto* editor = qobject_cast<testdesk::TfmLessons*>(&d)) {
            QCOMPARE(editor->windowTitle(), "Формирование теста - " + kTest);
            // These open the test type and programme choosers, driven by the two last branches, in
            // this order as the opened list expects.
            click(editor, "bTestType");
            click(editor, "bProg");
            auto* dxTema = editor->findChild<QTableWidget*>("dxTema");
            auto* sgDoc = editor->findChild<QTableWidget*>("sgDoc");
            const testdesk::TemaList& c = editor->testContext().Composition;
            QVERIFY(c.size() >= 2 && !c[0].Docs.isEmpty() && !c[1].Docs.isEmpty());
            // Column 4 of sgDoc is the question count of a document: 2 for the first topic's first
            // document, then after moving to the second topic, 1 for its first document. Together
            // that gives the 3 in lbQuestSel.
            sgDoc->item(0, 4)->setText("2");
            composed << std::pair{c[0].TemaCode, c[0].Docs[0].DocCode};
            dxTema->setCurrentCell(1, 2);
            sgDoc->item(0, 4)->setText("1");
            composed << std::pair{c[1].TemaCode, c[1].Docs[0].DocCode};
            QCOMPARE(label(editor, "lbQuestSel"), QStringLiteral("3"));
            click(editor, "bSave");
        } else if (auto* types = qobject_cast<testdesk::TfmTestType*>(&d)) {
            QVERIFY(types->rows().locate({{"TESTCODE", kTestType}}));
            click(types, "bSelect");
        } else if (auto* programmes = qobject_cast<testdesk::TfmProgList*>(&d)) {
            QVERIFY(programmes->rows().locate({{"PROGCODE", kProgramme}, {"PROGLEVEL", 0}}));
            click(programmes, "bSelect");
        }
    };
    // Each modal window is driven to its end before its result is returned to the window that
    // opened it.
    main.setModalRunner([&](QDialog& d) {
        driveDesigner(d);
        return d.result();
    });

    // Order matters: the topic and document are made and paired at the old level before
    // nSetDBLevel raises it.
    for (const char* item : {"nTema", "nDoc", "nTemaDoc", "nSetDBLevel"})
        QVERIFY(main.runItem(QString::fromLatin1(item)));
    QCOMPARE(designer.CurLevel, 2);
    raised = true;
    // Second pass: the same lists are now only checked, and nTasks names and composes the test.
    for (const char* item : {"nTema", "nDoc", "nTasks"})
        QVERIFY(main.runItem(QString::fromLatin1(item)));
    QCOMPARE(opened, (QStringList{"TfmTemaList", "TfmDocList", "TfmTemaDoc", "TfmChangeDocList", "TfmSetDBLevel",
                                  "TfmTemaList", "TfmDocList", "TfmTaskList", "TfmLessons", "TfmTestType",
                                  "TfmProgList"}));
    QCOMPARE(topic["TEMALEVEL"].toInt(), 1);
    QCOMPARE(doc["DOCLEVEL"].toInt(), 1);
    QCOMPARE(afterRaise, (QStringList{"topic: edit hidden=1 typable=0 grey=1",
                                      "document: edit hidden=1 typable=0 grey=1"}));
    // Any other message, such as an error from a save, would make this count larger than 1.
    QVERIFY2(designerMessages.shown.size() == 1, "only the level's confirmation is shown");
    QCOMPARE(designerMessages.last().text, QStringLiteral("Новый уровень доступа установлен"));

    // The saved data is checked straight in the database, apart from the windows that wrote it.
    db::Connection bank(designer.DB_BTZ().params());
    bank.open();
    db::Transaction bankTr(bank);
    QCOMPARE(db::scalar(bankTr, "select count(*) from TEMADOC where TemaCode = :T and TemaLevel = 1 and DocCode = :D "
                                "and DocLevel = 1",
                        {{"T", topic["TEMACODE"]}, {"D", doc["DOCCODE"]}})
                 .toInt(),
             1);
    const db::Row task = db::query(bankTr, "select * from TASK where TaskCode = :C", {{"C", taskCode}}).first();
    QCOMPARE(task.text("TASKNAME"), kTest);
    QCOMPARE(QStringList({task.text("PROGCODE"), task.text("PROGLEVEL"), task.text("TESTCODE")}),
             QStringList({QString::number(kProgramme), "0", QString::number(kTestType)}));
    // One TASKLIST row for each composed topic-document pair.
    QCOMPARE(db::query(bankTr, "select * from TASKLIST where TaskCode = :C", {{"C", taskCode}}).size(), 2);
    // The names are kept to compare with the station's labels and with the protocol fields.
    const QString progName =
        db::scalar(bankTr, "select ProgName from Programm where ProgCode = :P", {{"P", kProgramme}}).toString();
    const QString typeName =
        db::scalar(bankTr, "select TestName from TestOpt where TestCode = :T", {{"T", kTestType}}).toString();
    bankTr.commit();
    main.close();

    // ---- the testing station ----
    demoprograms::Station station(m_demo.path(), m_tmp.path());
    RecordingMessages& stationMessages = station.messages;
    testdesk::TfmMain& desk = station.main;
    QVERIFY(QTest::qWaitForWindowActive(&desk));
    QStringList shown;
    int protCode = 0;
    const std::function<void(QDialog&)> driveStation = [&](QDialog& d) {
        shown << d.objectName() + u'=' + d.windowTitle();
        if (auto* tests = qobject_cast<testdesk::TfmTaskList*>(&d)) {
            QVERIFY(tests->rows().locate({{"TASKCODE", taskCode}}));
            click(tests, "bSelect");
        } else if (auto* w = qobject_cast<testdesk::TfmLessons*>(&d)) {
            w->show();
            // The station's main window is active, and a window whose parent is active counts as
            // active too: wait for the composition window itself.
            QTRY_COMPARE(QApplication::activeWindow(), w);
            QCOMPARE(label(w, "lbTitle"), typeName);
            QCOMPARE(label(w, "lbProg"), progName);
            QCOMPARE(label(w, "lbQuestSel"), QStringLiteral("3"));
            click(w, "bPers");
            stationMessages.answers.enqueue(true); // "Вы готовы начать тестирование?"
            stationMessages.answers.enqueue(true); // "Вы уверены, что хотите окончить тестирование?"
            click(w, "bTest");
        } else if (auto* people = qobject_cast<protocols::TfmPersList*>(&d)) {
            QVERIFY(people->rows().locate({{"FIO", kEmployee}}));
            click(people, "bSelect");
        } else if (auto* run = qobject_cast<testdesk::TfmTesting*>(&d)) {
            // Set before show, because the first activation draws the questions. The manual clock
            // keeps time from running out, and the seed fixes the draw.
            run->setManualClock(true);
            run->setRandomSource(std::make_unique<testdesk::SeededRandom>(11));
            run->show();
            // Waits for the first activation to draw the questions and start the run.
            QTRY_COMPARE(run->state(), testdesk::TfmTesting::State::Running);
            QCOMPARE(run->questions().size(), 3);
            // Ends with no answers chosen; the second queued answer confirms. The protocol viewer
            // then opens through the same runner.
            click(run, "bEndTest");
        } else if (auto* viewer = qobject_cast<protocols::TfmProtView*>(&d)) {
            protCode = viewer->protCode();
        }
    };
    desk.setModalRunner([&](QDialog& d) {
        driveStation(d);
        return d.result();
    });
    // This one click drives the whole chain of nested windows listed next.
    click(&desk, "bSelectTest");
    QCOMPARE(shown, (QStringList{"TfmTaskList=Список тестов", "TfmLessons=Формирование теста - " + kTest,
                                 "TfmPersList=Справочник сотрудников", "TfmTesting=Тестирование",
                                 "TfmProtView=Протокол"}));
    QVERIFY(stationMessages.unexpectedQuestions.isEmpty());
    QVERIFY(protCode > 0);

    // ---- the protocol: the test's programme and type, its questions from the composed documents ----
    db::Connection protConn(station.ctx.DB_Prot().params());
    protConn.open();
    db::Transaction prot(protConn);
    const db::Row p = db::query(prot, "select * from Protocol where ProtCode = :P", {{"P", protCode}}).first();
    QCOMPARE(p.text("PROGNAME"), progName);
    QCOMPARE(p.text("TESTNAME"), typeName);
    QCOMPARE(p.text("FIO"), kEmployee);
    QCOMPARE(p.integer("QUESTCNT"), 3);
    // The questions in the protocol are traced back to their topic and document in the bank
    // database.
    bank.open();
    db::Transaction check(bank);
    QMap<std::pair<int, int>, int> perDocument;
    for (const db::Row& pq : db::query(prot, "select * from ProtQuest where ProtCode = :P", {{"P", protCode}})) {
        const db::Row q = db::query(check, "select TemaCode, DocCode from Quest where SysQuestCode = :C and "
                                           "SysQuestLevel = :L",
                                    {{"C", pq.value("SYSQUESTCODE")}, {"L", pq.value("SYSQUESTLEVEL")}})
                              .first();
        // Counts the drawn questions for each topic-document pair.
        ++perDocument[{q.integer("TemaCode"), q.integer("DocCode")}];
    }
    QCOMPARE(composed.size(), 2);
    QCOMPARE(perDocument.value(composed[0]), 2);
    QCOMPARE(perDocument.value(composed[1]), 1);
    check.commit();
    prot.commit();
}

QTEST_MAIN(BankcraftListsEndToEnd)
#include "bankcraft_lists_end_to_end.moc"

// A programme from the designer's windows to a test taken at a testing station, over the demo
// databases: the programme is created in "Программы обучения", filled in "Программа --> Тестовое
// задание" with a whole topic and with two single questions of another topic, and testdesk composes a
// test from it ("Формирование теста"), runs it and records its protocol, whose questions are all
// questions of the new programme.
#include "AppContext.h"
#include "DataGrid.h"
#include "DemoWriter.h"
#include "GridDriver.h"
#include "RecordingMessages.h"
#include "RowSet.h"
#include "Statement.h"
#include "bankcraft/core/ProgQuestLists.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/QuestionPanel.h"
#include "bankcraft/ui/TfmMain.h"
#include "bankcraft/ui/TfmProg.h"
#include "bankcraft/ui/TfmProgQuest.h"
#include "protocols/TfmPersList.h"
#include "protocols/TfmProtView.h"
#include "testdesk/core/RandomSource.h"
#include "testdesk/ui/TfmLessons.h"
#include "testdesk/ui/TfmMain.h"
#include "testdesk/ui/TfmProgList.h"
#include "testdesk/ui/TfmTestType.h"
#include "testdesk/ui/TfmTesting.h"
#include "tst_demo_programs.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The name given to the new programme row in the designer; the test checks it again in the
// programme editor, on the station's lbProg label and in the protocol's PROGNAME column.
const QString kProgName = QStringLiteral("Стажировка электромонтёров");
// TESTCODE of the test type that is located and selected in the station's test type list.
const int kTestType = 3;
// FIO of the person located and selected in the station's person list.
const QString kEmployee = QStringLiteral("Лебедева Анна Михайловна");

// Looks up a QLabel child by object name and returns its text. If there is no such label, it
// returns a "<no NAME>" string instead, so a failing QCOMPARE shows which label was missing rather
// than dereferencing null.
QString label(QWidget* window, const char* name) {
    auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Finds the row whose first column holds the decimal text of code. For example, with code 17 it
// looks for a cell reading "17". Rows whose first cell has no item are skipped.
int rowOf(const QTableWidget* t, int code) {
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0) && t->item(r, 0)->text() == QString::number(code))
            return r;
    // Returned when no row matches.
    return -1;
}

} // namespace

// A single slot drives the designer first and then the testing station. Both directories are
// removed when the test object is destroyed.
class BankcraftProgrammesEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir m_demo;
    // Holds the designer's and the station's working files, and the "runs" folder that
    // ZELV_RUN_JOURNALS points to.
    QTemporaryDir m_tmp;

  private slots:
    // The whole flow in one slot, because the station steps depend on the programme code and on
    // the topics chosen earlier.
    void aProgrammeFilledInTheDesignerGivesATestAtTheStation();
};

// Four stages, in order: pick topics from the bank, build the programme in the designer, check its
// QuestProg rows, then take a test at the station. Each stage uses values captured by the one
// before it.
void BankcraftProgrammesEndToEnd::aProgrammeFilledInTheDesignerGivesATestAtTheStation() {
    demo::writeDemo(m_demo.path(), false);
    // Set before the designer and the station are created in this process.
    qputenv("ZELV_RUN_JOURNALS", m_tmp.filePath(QStringLiteral("runs")).toUtf8());

    // The topics the programme takes: the whole of the smallest topic that has questions, and the
    // first two questions of a document of another topic that has at least three.
    db::Connection bank(TestDatabases::params(m_demo.filePath(QStringLiteral("Base/ZELV_BTZ.demo"))));
    // This connection stays open until the membership check below, which reuses it.
    bank.open();
    int wholeTopic = 0, singlesTopic = 0, singlesDoc = 0, topicQuestions = 0;
    {
        // A short read transaction, committed once both picks are known.
        db::Transaction tr(bank);
        const db::Row whole =
            db::query(
                tr, "select first 1 TemaCode, count(*) from Quest q where TemaLevel = 0 and exists (select * "
                    "from TemaDoc td where td.TemaCode = q.TemaCode and td.TemaLevel = q.TemaLevel and "
                    "td.DocCode = q.DocCode and td.DocLevel = q.DocLevel) group by TemaCode order by 2, 1")
                .first();
        // The query counts level-0 questions per topic, but only those whose topic/document pair
        // exists in TemaDoc. It sorts by that count and then by code, so the smallest topic wins
        // and ties go to the lowest code. Example: topics 4 and 2 with 3 questions each and topic
        // 7 with 5 gives topic 2 with 3.
        wholeTopic = whole.at(0).toInt();
        topicQuestions = whole.at(1).toInt();
        const db::Row singles =
            db::query(tr,
                      "select first 1 TemaCode, DocCode from Quest where TemaLevel = 0 and DocLevel = 0 and "
                      "TemaCode <> :T group by TemaCode, DocCode having count(*) >= 3 order by 1, 2",
                      {{"T", wholeTopic}})
                .first();
        // The first (topic, document) pair by codes, at level 0 outside the whole topic, that has
        // at least three questions. Two of them are added one by one later.
        singlesTopic = singles.at(0).toInt();
        singlesDoc = singles.at(1).toInt();
        tr.commit();
    }
    // A zero count would make the later per-topic check pass trivially, so the whole topic must
    // bring questions.
    QVERIFY(topicQuestions > 0);

    // ---- the designer ----
    QVariantMap prog;
    // The object names of the modal dialogs in the order they open, checked against the two menu
    // items.
    QStringList opened;
    {
        // Scoped so the designer and its windows are gone before the station starts.
        demoprograms::Designer designer(m_demo.path(), m_tmp.path());
        // Each modal dialog is dispatched on its class. The programme list creates the programme,
        // and the editor fills it.
        const std::function<void(QDialog&)> drive = [&](QDialog& d) {
            opened << d.objectName();
            if (auto* list = qobject_cast<bankcraft::TfmProg*>(&d)) {
                list->show();
                // The inserted row becomes current, so the code and level read next belong to the
                // new programme. They are later used as a locate key in both the editor and the
                // station's programme list.
                insertNamed(*list, list->grid(), kProgName);
                prog = {{"PROGCODE", list->rows().value("PROGCODE")},
                        {"PROGLEVEL", list->rows().value("PROGLEVEL")}};
                click(list, "bExit");
            } else if (auto* editor = qobject_cast<bankcraft::TfmProgQuest*>(&d)) {
                editor->show();
                QVERIFY(QTest::qWaitForWindowActive(editor));
                bankcraft::ProgQuestLists& lists = editor->lists();
                // Positions the editor's programme list on the new programme, so bAdd adds to it.
                QVERIFY(lists.programmes().locate(prog));
                QCOMPARE(lists.programmes().value("PROGNAME").toString(), kProgName);
                // The whole topic: its grid had the focus last.
                QVERIFY(lists.topics().locate({{"TEMACODE", wholeTopic}, {"TEMALEVEL", 0}}));
                // Which grid has focus decides what bAdd adds. QTRY waits because focus changes
                // arrive through the event loop.
                editor->topicGrid()->view()->setFocus();
                QTRY_VERIFY(editor->topicGrid()->view()->hasFocus());
                // Answers the confirmation "Добавить все вопросы по теме", which is checked below
                // as the only message.
                designer.messages.answers.enqueue(true);
                click(editor, "bAdd");
                // Once the topic's questions are all added, its QCNT drops to 0.
                QCOMPARE(lists.topics().value("QCNT").toInt(), 0);
                // Two single questions: the question panel had the focus last.
                QVERIFY(lists.topics().locate({{"TEMACODE", singlesTopic}, {"TEMALEVEL", 0}}));
                QVERIFY(lists.documents().locate({{"DOCCODE", singlesDoc}, {"DOCLEVEL", 0}}));
                // Each bAdd with the panel focused must lower the document's QCNT by one. Example:
                // 5 before gives 3 after the two clicks.
                const int before = lists.documents().value("QCNT").toInt();
                QWidget* number = editor->questionPanel()->fields().first();
                number->setFocus();
                QTRY_VERIFY(number->hasFocus());
                click(editor, "bAdd");
                click(editor, "bAdd");
                QCOMPARE(lists.documents().value("QCNT").toInt(), before - 2);
                click(editor, "bExit");
            }
        };
        // Dialogs are driven instead of executed, and the dialog's own result is returned to the
        // caller.
        designer.main.setModalRunner([&](QDialog& d) {
            drive(d);
            return d.result();
        });
        // nProg must run before nProgQuest, because the editor locates the programme created in
        // the first dialog.
        QVERIFY(designer.main.runItem(QStringLiteral("nProg")));
        QVERIFY(designer.main.runItem(QStringLiteral("nProgQuest")));
        QCOMPARE(opened, (QStringList{"TfmProg", "TfmProgQuest"}));
        // Adding single questions shows no message, so only the topic confirmation is recorded.
        QCOMPARE(designer.messages.shown.size(), 1);
        QVERIFY(
            designer.messages.last().text.startsWith(QStringLiteral("Добавить все вопросы по теме: \r\n")));
        QVERIFY(designer.messages.unexpectedQuestions.isEmpty());
        designer.main.close();
    }
    QCOMPARE(prog.value("PROGLEVEL").toInt(), 1); // the demo bank's level

    // The programme holds the topic and the two questions, nothing else.
    QSet<QString> members;
    {
        db::Transaction tr(bank);
        // Counts member questions per topic code. Members are keyed "code/level", the same form in
        // which the station's questions are collected.
        QMap<int, int> perTopic;
        for (const db::Row& r :
             db::query(tr,
                       "select q.SysQuestCode, q.SysQuestLevel, q.TemaCode from QuestProg qp "
                       "join Quest q on q.SysQuestCode = qp.SysQuestCode and q.SysQuestLevel = "
                       "qp.SysQuestLevel where qp.ProgCode = :P and qp.ProgLevel = :L",
                       {{"P", prog["PROGCODE"]}, {"L", prog["PROGLEVEL"]}})) {
            members << r.text("SYSQUESTCODE") + u'/' + r.text("SYSQUESTLEVEL");
            ++perTopic[r.integer("TEMACODE")];
        }
        tr.commit();
        // Together, these three checks mean the whole topic is complete, exactly two singles are
        // present, and no third topic appears.
        QCOMPARE(perTopic.value(wholeTopic), topicQuestions);
        QCOMPARE(perTopic.value(singlesTopic), 2);
        QCOMPARE(perTopic.size(), 2);
    }

    // ---- the testing station ----
    demoprograms::Station station(m_demo.path(), m_tmp.path());
    QStringList shown;
    QStringList asked;
    // Set only when the protocol viewer opens; the positive-value check below catches it staying
    // 0.
    int protCode = 0;
    const std::function<void(QDialog&)> drive = [&](QDialog& d) {
        shown << d.objectName();
        if (auto* w = qobject_cast<testdesk::TfmLessons*>(&d)) {
            w->show();
            QTRY_COMPARE(QApplication::activeWindow(), w);
            // Each click opens one of the list dialogs handled below and returns after it is
            // driven. The programme is chosen last, and it fills dxTema and sgDoc.
            click(w, "bTestType");
            click(w, "bPers");
            click(w, "bProg");
            QCOMPARE(label(w, "lbProg"), kProgName);
            auto* dxTema = w->findChild<QTableWidget*>("dxTema");
            auto* sgDoc = w->findChild<QTableWidget*>("sgDoc");
            // One row per topic of the programme.
            QCOMPARE(dxTema->rowCount(), 2);
            // Making a topic current refills sgDoc with that topic's documents. Column 4 takes how
            // many questions to ask from a document, here 1 from the whole topic.
            dxTema->setCurrentCell(rowOf(dxTema, wholeTopic), 2);
            sgDoc->item(0, 4)->setText("1");
            dxTema->setCurrentCell(rowOf(dxTema, singlesTopic), 2);
            QCOMPARE(sgDoc->rowCount(), 1);
            // Column 3 shows the programme's questions in the document, which are the two singles.
            // Both are asked.
            QCOMPARE(sgDoc->item(0, 3)->text(), QStringLiteral("2"));
            sgDoc->item(0, 4)->setText("2");
            // The total selected is 1 + 2 = 3.
            QCOMPARE(label(w, "lbQuestSel"), QStringLiteral("3"));
            // The two answers are consumed in the order the prompts appear: the start of the test,
            // then its end.
            station.messages.answers.enqueue(true); // "Вы готовы начать тестирование?"
            station.messages.answers.enqueue(true); // "Вы уверены, что хотите окончить тестирование?"
            click(w, "bTest");
        } else if (auto* types = qobject_cast<testdesk::TfmTestType*>(&d)) {
            QVERIFY(types->rows().locate({{"TESTCODE", kTestType}}));
            click(types, "bSelect");
        } else if (auto* people = qobject_cast<protocols::TfmPersList*>(&d)) {
            QVERIFY(people->rows().locate({{"FIO", kEmployee}}));
            click(people, "bSelect");
        } else if (auto* programmes = qobject_cast<testdesk::TfmProgList*>(&d)) {
            QVERIFY(programmes->rows().locate(prog));
            click(programmes, "bSelect");
        } else if (auto* run = qobject_cast<testdesk::TfmTesting*>(&d)) {
            // Manual clock and a seeded random source are set before show, so the run does not
            // depend on time or chance.
            run->setManualClock(true);
            run->setRandomSource(std::make_unique<testdesk::SeededRandom>(5));
            run->show();
            QTRY_COMPARE(run->state(), testdesk::TfmTesting::State::Running);
            // Collects the questions composed for the run, in the same "code/level" form as the
            // members.
            for (const testdesk::TQuestEl& q : run->questions())
                asked << QString::number(q.SysQuestCode) + u'/' + QString::number(q.SysQuestLevel);
            // Ending the test uses the second queued answer. A protocol viewer follows, as the
            // expected dialog order shows.
            click(run, "bEndTest");
        } else if (auto* viewer = qobject_cast<protocols::TfmProtView*>(&d)) {
            protCode = viewer->protCode();
        }
    };
    station.main.setModalRunner([&](QDialog& d) {
        drive(d);
        return d.result();
    });
    // The main window must be active before the click reaches bMakeTest.
    QVERIFY(QTest::qWaitForWindowActive(&station.main));
    click(&station.main, "bMakeTest");
    QCOMPARE(shown, (QStringList{"TfmLessons", "TfmTestType", "TfmPersList", "TfmProgList", "TfmTesting",
                                 "TfmProtView"}));
    QVERIFY(station.messages.unexpectedQuestions.isEmpty());
    // One question from the whole topic plus two singles.
    QCOMPARE(asked.size(), 3);
    for (const QString& q : std::as_const(asked))
        QVERIFY2(members.contains(q), qPrintable(q + " is not a question of the new programme"));

    // The protocol names the programme and holds the three questions asked.
    QVERIFY(protCode > 0);
    // The protocol database is reached through the station's context, separately from the bank.
    db::Connection protConn(station.ctx.DB_Prot().params());
    protConn.open();
    db::Transaction prot(protConn);
    const db::Row p =
        db::query(prot, "select * from Protocol where ProtCode = :P", {{"P", protCode}}).first();
    QCOMPARE(p.text("PROGNAME"), kProgName);
    QCOMPARE(p.integer("QUESTCNT"), 3);
    QStringList recorded;
    for (const db::Row& r :
         db::query(prot, "select SysQuestCode, SysQuestLevel from ProtQuest where ProtCode = :P",
                   {{"P", protCode}}))
        recorded << r.text("SYSQUESTCODE") + u'/' + r.text("SYSQUESTLEVEL");
    // Both lists are sorted, because record order and asking order need not match.
    recorded.sort();
    asked.sort();
    QCOMPARE(recorded, asked);
    prot.commit();
}

// Provides the application object and main() that run this test class.
QTEST_MAIN(BankcraftProgrammesEndToEnd)
#include "bankcraft_programmes_end_to_end.moc"

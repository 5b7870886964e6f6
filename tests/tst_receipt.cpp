// Receiving an update package: the report's lists of new and obsolete questions, the merge that makes
// the bank's content the package's, the level, and a failure anywhere that leaves the bank and the
// program's level as they were.
#include "RecordingMessages.h"
#include "TestDatabases.h"
#include "tst_admin_fixture.h"
#include "tst_bank_progress.h"

#include "bankcraft/core/AdminActions.h"
#include "bankcraft/core/NewDatabase.h"
#include "bankcraft/core/PackageReceipt.h"
#include "bankcraft/core/ReceiptReport.h"

#include "AppContext.h"
#include "DbError.h"
#include "ScriptRunner.h"
#include "Settings.h"

#include <QFile>
#include <QTextDocument>
#include <QtTest>

using namespace bankcraft;

namespace {

// Tables the receipt must leave alone; tests snapshot their content before a receipt and compare
// it after, whether the receipt succeeds or fails.
const QStringList kUntouched = {"PROGRAMM", "QUESTPROG", "QCARDSET", "QCARD", "QCARDLIST"};

// The bank at level 4: questions 1 to 4 came with earlier packages, 10 was made here at level 4 and 11
// at level 5; question 2 is in programme 5 (held at levels 0 and 1) and on a card.
void fillBank(db::Transaction& tr) {
    // Topics 1 and 2 are also in the package (1 under a new name); topic 3 at level 4 is not, so
    // after the receipt TEMA must hold only the package's two rows.
    bankfx::topic(tr, 1, 0, "Электробезопасность");
    bankfx::topic(tr, 2, 1, "Охрана труда");
    bankfx::topic(tr, 3, 4, "Своя тема");
    bankfx::document(tr, 1, 0, "ПТЭЭП", "PTEEP\\Index.htm");
    bankfx::document(tr, 2, 1, "ПОТ", "POT\\Index.htm");
    bankfx::pair(tr, 1, 0, 1, 0);
    bankfx::pair(tr, 2, 1, 2, 1);
    // This pair of topic 3 is absent from the package and must disappear with its topic.
    bankfx::pair(tr, 3, 4, 1, 0);
    // Question 1 is identical in the package, body included: it is the one QUEST row the merge
    // counts as unchanged, and its 2000-byte body must survive.
    bankfx::question(tr, {1, 0, 1, 1, {}, ".png", QByteArray(2000, 'a')});
    // The four trailing numbers are the place and number (7.8.9, number 5) that the report prints
    // for this obsolete question; the renumbering test gives that place and number to a new
    // question.
    bankfx::question(tr, {2, 0, 1, 1, "Удаляемый вопрос?", {}, {}, 7, 8, 9, 5});
    bankfx::question(tr, {3, 1, 2, 2, {}, {}, {}});
    bankfx::question(tr, {4, 0, 1, 1, {}, ".jpg", QByteArray(2000, 'b')});
    // Questions 10 (level 4) and 11 (level 5) are both deleted by the merge, but only 10 is listed
    // as obsolete, because 11 is not below the package's level 5.
    bankfx::question(tr, {10, 4, 3, 1, {}, {}, {}});
    bankfx::question(tr, {11, 5, 3, 1, {}, {}, {}});
    // Programme 5 at levels 0 and 1: both rows share code 5, so the obsolete question 2 must name
    // both.
    bankfx::programme(tr, 5, 0, "Программа 5", {{2, 0}});
    bankfx::programme(tr, 5, 1, "Программа 5 уровня 1", {});
    bankfx::programme(tr, 6, 0, "Программа 6", {{1, 0}});
    // This card and the programmes live in tables of kUntouched, so question 2's removal must not
    // touch them.
    bankfx::card(tr, 1, 2);
    // The failure tests expect this 4 to remain, both in the bank and in the program's level.
    bankfx::sys(tr, "CurLevel", "4");
}

// The package at level 5: topic 1 renamed, document 1 with a new name and file, topic 3 and its pair
// gone, question 3 reworded with a changed option, question 4 without its picture file (its body
// still there), questions 2, 10 and 11 gone, questions 20 (level 4) and 21 (level 2) new.
void fillPackage(db::Transaction& tr) {
    bankfx::topic(tr, 1, 0, "Электробезопасность (изм.)");
    bankfx::topic(tr, 2, 1, "Охрана труда");
    bankfx::document(tr, 1, 0, "ПТЭЭП, изд. 2", "PTEEP2\\Index.htm");
    bankfx::document(tr, 2, 1, "ПОТ", "POT\\Index.htm");
    bankfx::pair(tr, 1, 0, 1, 0);
    bankfx::pair(tr, 2, 1, 2, 1);
    bankfx::question(tr, {1, 0, 1, 1, {}, ".png", QByteArray(2000, 'a')});
    // Question 3 is reworded, and the update below also changes its option 2 after the helper has
    // written its answers; both changes make it one of the two updated questions.
    bankfx::question(tr, {3, 1, 2, 2, "Новая редакция вопроса 3?", {}, {}});
    db::exec(tr,
             "update ANSWER set AnsText = 'Новый ответ', Correct = 1 where SysQuestCode = 3 and AnsCode = 2");
    // An empty picture extension with the body still present: the receipt stores a null body for
    // question 4, so the content comparison has to patch the package's line.
    bankfx::question(tr, {4, 0, 1, 1, {}, "", QByteArray(2000, 'b')});
    // Question 20's place 4.5.6 with number 1 is what the report prints for it among the added
    // questions.
    bankfx::question(tr, {20, 4, 2, 2, "Новый вопрос 20?", {}, {}, 4, 5, 6, 1});
    bankfx::question(tr, {21, 2, 1, 1, "Новый вопрос 21?", {}, {}});
    bankfx::sys(tr, "VersionDB", "2.2_DEMO");
    bankfx::sys(tr, "DBType", "BTZ");
    // The level that PackageReceipt::level() must read back as 5; packageLevelMustBeALevel
    // overwrites or deletes this row.
    bankfx::sys(tr, "CurLevel", "5");
}

// Formats each question as "level:code", so a list comparison also checks the order the receipt
// produced.
QStringList keysOf(const QList<ReportQuestion>& list) {
    QStringList out;
    for (const ReportQuestion& q : list)
        out << QStringLiteral("%1:%2").arg(q.sysQuestLevel).arg(q.sysQuestCode);
    return out;
}

// Returns "<null>" for a null PictBody, otherwise the body's byte count, so an empty body and a
// missing one stay distinguishable.
QString pictureOf(db::Connection& conn, int code) {
    db::Transaction tr(conn);
    const QVariant v = db::scalar(tr, "select PictBody from QUEST where SysQuestCode = :C", {{"C", code}});
    return v.isNull() ? QStringLiteral("<null>") : QString::number(v.toByteArray().size());
}

} // namespace

class TestReceipt : public QObject {
    Q_OBJECT

    TestDatabases m_templates;
    // Recreated in init for every test, so each test copies fresh files from m_templates and no
    // receipt carries over into the next test.
    std::unique_ptr<TestDatabases> m_dbs;
    Settings m_settings = Settings::load(nullptr);

    // Every test works on a copy, so writing to a bank or a package never alters the templates
    // built once in initTestCase.
    QString copyOf(const QString& name) { return bankfx::copied(m_templates, *m_dbs, name); }
    std::unique_ptr<db::Connection> bank() {
        return std::make_unique<db::Connection>(TestDatabases::params(copyOf("bank.fdb")));
    }
    // Opens a package with the settings' creating user and password; the tests use it both to
    // alter a package before a receipt and to read the package's content as the expected result.
    std::unique_ptr<db::Connection> packageWriter(const QString& file) {
        db::ConnectParams p = TestDatabases::params(file, m_settings.createUser);
        p.password = m_settings.createPassword;
        return std::make_unique<db::Connection>(p);
    }

  private slots:
    // Builds the two templates once: a bank filled by fillBank and a package created through
    // NewDatabase, filled, committed and only then sealed.
    void initTestCase() {
        auto b = m_templates.createBank("bank.fdb");
        fillBank(b->defaultTransaction());
        b->defaultTransaction().commit();
        NewDatabase package(m_templates.path("package.fdb"), m_settings);
        db::Transaction tr(package.connection());
        fillPackage(tr);
        tr.commit();
        package.seal();
    }
    void init() { m_dbs = std::make_unique<TestDatabases>(); }

    // Level first, then code; a key on both sides is in neither list; bank questions at or above the
    // package's level are never obsolete; an obsolete question names every programme of its code.
    void reportListsNewAndObsoleteQuestions() {
        auto b = bank();
        PackageReceipt receipt(copyOf("package.fdb"), m_settings);
        QCOMPARE(receipt.level(), 5);
        const QuestionLists lists = receipt.compareQuestions(*b);
        // Questions 1, 3 and 4 exist on both sides and are in neither list; 11 is at the package's
        // level, so only 2 and 10 are obsolete.
        QCOMPARE(keysOf(lists.obsolete), QStringList({"0:2", "4:10"}));
        // 21 comes before 20 despite its higher code because its level 2 is lower than 20's level
        // 4.
        QCOMPARE(keysOf(lists.added), QStringList({"2:21", "4:20"}));

        const ReportQuestion& gone = lists.obsolete.first();
        QCOMPARE(reportQuestionTitle(gone), QString("ВОПРОС  ранга 0   № 2"));
        QCOMPARE(reportQuestionPlace(gone), QString("Раздел: 7     Глава: 8     Параграф: 9     Вопрос: 5"));
        QCOMPARE(gone.questText, QString("Удаляемый вопрос?"));
        QCOMPARE(gone.programmes,
                 (QList<QPair<int, QString>>{{5, "Программа 5"}, {5, "Программа 5 уровня 1"}}));
        // Question 10 belongs to no programme, so its list is empty.
        QVERIFY(lists.obsolete.last().programmes.isEmpty());
        QCOMPARE(reportQuestionPlace(lists.added.last()),
                 QString("Раздел: 4     Глава: 5     Параграф: 6     Вопрос: 1"));
        QCOMPARE(lists.added.last().questText, QString("Новый вопрос 20?"));

        const QString text = buildReceiptReport(lists)->toPlainText();
        const QStringList expectedOrder = {"Список обновляемых тестовых заданий",
                                           "Удаляемые тестовые задания",
                                           "ВОПРОС  ранга 0   № 2",
                                           "Удаляемый вопрос?",
                                           "Вопрос входит в программы:",
                                           "5   Программа 5",
                                           "ВОПРОС  ранга 4   № 10",
                                           "Добавляемые тестовые задания",
                                           "ВОПРОС  ранга 2   № 21",
                                           "ВОПРОС  ранга 4   № 20",
                                           "Новый вопрос 20?"};
        // Each search starts where the previous string was found, so the loop checks the order of
        // the report's parts, not only their presence.
        qsizetype at = 0;
        for (const QString& s : expectedOrder) {
            at = text.indexOf(s, at);
            QVERIFY2(at >= 0, qPrintable(s));
        }
    }

    void receiptMakesBankContentThePackages() {
        auto b = bank();
        // The untouched tables are captured before the receipt so they can be compared with the
        // bank afterwards.
        const auto untouched = bankfx::content(*b, kUntouched);
        RecordingProgress progress;
        const QString file = copyOf("package.fdb");
        ReceiptCounts counts;
        {
            PackageReceipt receipt(file, m_settings);
            counts = receipt.receive(*b, progress);
        }
        auto package = packageWriter(file);
        auto expected = bankfx::content(*package);
        const auto got = bankfx::content(*b);
        for (const QString& t : QStringList{"TEMA", "DOC", "TEMADOC", "ANSWER"})
            QCOMPARE(got[t], expected[t]);
        // Question 4 lost its picture file in the package, and so its body in the bank.
        QCOMPARE(pictureOf(*b, 4), QString("<null>"));
        QCOMPARE(pictureOf(*b, 1), QString("2000"));
        // The package still holds question 4's body, but the bank must hold null, so the expected
        // line is patched before the QUEST comparison.
        for (QString& line : expected["QUEST"])
            if (line.startsWith("SYSQUESTCODE=4|"))
                line.replace(QRegularExpression("PICTBODY=[0-9a-f]+$"), "PICTBODY=<null>");
        QCOMPARE(got["QUEST"], expected["QUEST"]);

        QCOMPARE(bankfx::curLevel(*b), QString("5"));
        QCOMPARE(bankfx::content(*b, kUntouched), untouched);
        QCOMPARE(counts.at(3).first, QString("QUEST"));
        const MergeCounts q = counts.at(3).second;
        // QUEST is the fourth entry of the counts: 2 inserted (20, 21), 2 updated (3, 4), 3
        // deleted (2, 10, 11) and 1 unchanged (1).
        QCOMPARE(QList<int>({q.inserted, q.updated, q.deleted, q.unchanged}), QList<int>({2, 2, 3, 1}));
        // Progress reports the three stages with the percentages 0, 10 and 60, in that order.
        QCOMPARE(progress.stages, (QList<QPair<QString, int>>{
                                      {Stage::Topics, 0}, {Stage::Questions, 10}, {Stage::Answers, 60}}));
    }

    void receivingTwiceGivesTheSameBank() {
        auto b = bank();
        const QString file = copyOf("package.fdb");
        NoProgress progress;
        PackageReceipt(file, m_settings).receive(*b, progress);
        const auto once = bankfx::content(*b);
        PackageReceipt again(file, m_settings);
        // After one receipt the bank already matches the package, so the comparison finds nothing
        // and the second merge must change no row in any table.
        QVERIFY(again.compareQuestions(*b).isEmpty());
        const ReceiptCounts counts = again.receive(*b, progress);
        QCOMPARE(bankfx::content(*b), once);
        for (const auto& [table, c] : counts)
            QVERIFY2(c.inserted == 0 && c.updated == 0 && c.deleted == 0, qPrintable(table));
    }

    void packageWithoutTopicsDeletesEveryTopic() {
        auto b = bank();
        const QString file = copyOf("package.fdb");
        {
            auto writer = packageWriter(file);
            // An empty TEMA in the package must empty the bank's TEMA, yet the two documents below
            // remain.
            db::exec(writer->defaultTransaction(), "delete from TEMA");
            writer->defaultTransaction().commit();
        }
        NoProgress progress;
        PackageReceipt(file, m_settings).receive(*b, progress);
        QVERIFY(bankfx::content(*b, {"TEMA"})["TEMA"].isEmpty());
        QCOMPARE(bankfx::content(*b, {"DOC"})["DOC"].size(), 2);
    }

    // Question numbers are unique in their place, so a package that renumbers questions or gives a
    // deleted question's number to a new one is merged without two questions ever holding one number.
    void renumberedQuestionsArrive_data() {
        QTest::addColumn<QStringList>("packageChange");
        // The swap goes through the free number 100, so the package itself never holds one number
        // twice between the updates.
        QTest::newRow("two numbers swapped")
            << QStringList{"update QUEST set QuestCode = 100 where SysQuestCode = 1",
                           "update QUEST set QuestCode = 1 where SysQuestCode = 4",
                           "update QUEST set QuestCode = 4 where SysQuestCode = 1"};
        // The bank's question 2 (7.8.9, number 5) is gone from the package; its place and number go to a
        // new question whose key (1, level 2) comes before the deleted question's (2, level 0).
        QTest::newRow("deleted question's number taken by a new one")
            << QStringList{"insert into QUEST (SysQuestCode, SysQuestLevel, TemaCode, TemaLevel, DocCode, "
                           "DocLevel, RazdCode, GlavaCode, ParaCode, QuestCode, QuestText) values (1, 2, 1, 0, "
                           "1, 0, 7, 8, 9, 5, 'Новый вопрос с номером 5?')"};
    }
    // Only the key and numbering fields are compared, so the test checks where each question
    // landed and not its texts.
    void renumberedQuestionsArrive() {
        QFETCH(QStringList, packageChange);
        const QString file = copyOf("package.fdb");
        {
            auto writer = packageWriter(file);
            for (const QString& sql : packageChange)
                db::exec(writer->defaultTransaction(), sql);
            writer->defaultTransaction().commit();
        }
        auto b = bank();
        NoProgress progress;
        PackageReceipt(file, m_settings).receive(*b, progress);
        auto package = packageWriter(file);
        const QStringList numbers{"SYSQUESTCODE", "SYSQUESTLEVEL", "TEMACODE", "DOCCODE", "QUESTCODE"};
        const auto numbered = [&](db::Connection& conn) {
            QStringList out;
            const QStringList lines = bankfx::content(conn, {"QUEST"}).value("QUEST");
            for (const QString& line : lines) {
                QStringList kept;
                for (const QString& field : line.split('|'))
                    if (numbers.contains(field.section('=', 0, 0)))
                        kept << field;
                out << kept.join('|');
            }
            return out;
        };
        const QStringList expected = numbered(*package);
        QCOMPARE(numbered(*b), expected);
        // Guards against a vacuous pass in which both sides are empty.
        QVERIFY(!expected.isEmpty());
    }

    void packageLevelMustBeALevel_data() {
        QTest::addColumn<QString>("content");
        QTest::newRow("no row") << QString();
        QTest::newRow("not a number") << "пять";
        QTest::newRow("negative") << "-1";
    }
    void packageLevelMustBeALevel() {
        QFETCH(QString, content);
        const QString file = copyOf("package.fdb");
        {
            auto writer = packageWriter(file);
            // A null string stands for the "no row" case and removes CurLevel; any other value is
            // written as the level.
            if (content.isNull())
                db::exec(writer->defaultTransaction(), "delete from SYS where Param = 'CurLevel'");
            else
                bankfx::sys(writer->defaultTransaction(), "CurLevel", content);
            writer->defaultTransaction().commit();
        }
        // A missing, non-numeric or negative level makes the PackageReceipt constructor throw,
        // before any merge is attempted.
        QVERIFY_THROWS_EXCEPTION(db::Error, PackageReceipt(file, m_settings));
    }

    // A receipt that fails at its last table, at its level or at a row another station holds leaves
    // the bank as it was, its level and the program's level included.
    void failedReceiptLeavesBankAsItWas_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("lockTopic");
        QTest::newRow("last table")
            << "create trigger STOP_ANSWER for ANSWER before insert or update or delete "
               "as begin exception E_STOP; end"
            << false;
        QTest::newRow("level")
            << "create trigger STOP_LEVEL for SYS before update as begin exception E_STOP; end" << false;
        QTest::newRow("row held by another station") << QString() << true;
    }
    void failedReceiptLeavesBankAsItWas() {
        QFETCH(QString, trigger);
        QFETCH(bool, lockTopic);
        const QString bankFile = copyOf("bank.fdb");
        // The exception is committed before the trigger that raises it is created, since the
        // trigger's body refers to E_STOP.
        if (!trigger.isEmpty()) {
            db::Connection owner(TestDatabases::params(bankFile));
            db::Transaction& tr = owner.defaultTransaction();
            db::exec(tr, "create exception E_STOP 'остановлено'");
            tr.commit();
            db::exec(tr, trigger);
            tr.commit();
        }
        RecordingMessages msgs;
        AppContext ctx(ProgramKind::Bankcraft, m_dbs->dir(), m_dbs->dir(), m_dbs->path("none.INI"), &msgs);
        ctx.DB_BTZ().setDatabaseName(bankFile);
        db::Connection other(TestDatabases::params(bankFile));
        db::Transaction otherTr(other);
        // The uncommitted edit of topic 1 holds the row, so the receipt meets a row held by
        // another station.
        if (lockTopic)
            db::exec(otherTr, "update TEMA set TemaName = 'Правка' where TemaCode = 1");
        // A separate connection takes the snapshot that the bank must match after the failure.
        db::Connection observer(TestDatabases::params(bankFile));
        const auto before = bankfx::content(observer, bankfx::contentTables() + kUntouched);

        // Declines the offer of the lists of new and obsolete questions, so the failure comes from
        // the merge alone.
        msgs.answers << false;
        RecordingProgress progress;
        QVERIFY(!receiveUpdate(ctx, copyOf("package.fdb"), progress, [](auto) { return true; }));
        QCOMPARE(msgs.last().caption, QString("Ошибка"));
        QVERIFY(msgs.last().text.startsWith("Ошибка при попытке обновления БД.\r\n"));
        QCOMPARE(msgs.last().icon, MessageService::Icon::Error);
        // Progress is finished exactly once even when the receipt fails.
        QCOMPARE(progress.finished, 1);
        QCOMPARE(ctx.CurLevel, 4);
        // The other station's edit is rolled back first, so the observer compares committed
        // content only.
        otherTr.rollback();
        QCOMPARE(bankfx::content(observer, bankfx::contentTables() + kUntouched), before);
        QCOMPARE(bankfx::curLevel(observer), QString("4"));
    }

    // The receipt as the windows and the command line run it: the question about the report, the
    // report itself, the merge and the level the program takes at once.
    void receiptWithReport() {
        RecordingMessages msgs;
        AppContext ctx(ProgramKind::Bankcraft, m_dbs->dir(), m_dbs->dir(), m_dbs->path("none.INI"), &msgs);
        ctx.DB_BTZ().setDatabaseName(copyOf("bank.fdb"));
        const QString file = copyOf("package.fdb");
        QStringList reports;
        const ReportSink sink = [&](std::unique_ptr<QTextDocument> doc) {
            reports << doc->toPlainText();
            return true;
        };
        RecordingProgress progress;
        // Accepts the offer of the lists, so the sink receives the report once.
        msgs.answers << true;
        QVERIFY(receiveUpdate(ctx, file, progress, sink));
        QCOMPARE(msgs.shown.first().text,
                 QString("Сформировать списки новых и устаревших тестовых заданий?"));
        QCOMPARE(msgs.shown.first().caption, QString("Внимание"));
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.first().contains("ВОПРОС  ранга 2   № 21"));
        QCOMPARE(msgs.last().text, QString("Обновление БД выполнено успешно."));
        QCOMPARE(ctx.CurLevel, 5);
        QCOMPARE(progress.finished, 1);

        // The same package again: nothing new, nothing obsolete, and no report.
        msgs.clear();
        msgs.answers << true;
        QVERIFY(receiveUpdate(ctx, file, progress, sink));
        QCOMPARE(reports.size(), 1);
        // The first message is the question about the lists; the second says there is nothing to
        // report, in place of a report.
        QCOMPARE(msgs.shown.at(1).text, kNothingToReport);
        QCOMPARE(msgs.shown.at(1).caption, QString("Внимание"));
        QCOMPARE(msgs.last().text, QString("Обновление БД выполнено успешно."));

        msgs.clear();
        // A missing package yields one message and no question.
        QVERIFY(!receiveUpdate(ctx, m_dbs->path("absent.fdb"), progress, sink));
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.last().text, QString("Выбран несуществующий файл"));
        QVERIFY(msgs.unexpectedQuestions.isEmpty());
    }
};

QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"

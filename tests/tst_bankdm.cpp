// The designer's data module over a real question bank: the refusals and questions before a
// deletion, the level of new rows, where the cursor lands after a deletion, what a deletion takes
// with it, the statement runner's shared statements, the level write, and two designers changing
// the same rows (a local bank and, when one is configured, a bank on the server).
#include "tst_bank_fixture.h"

#include "DbError.h"
#include "RowSet.h"
#include "Settings.h"
#include "ScriptRunner.h"
#include "bankcraft/core/BankErrors.h"
#include "bankcraft/core/PairEditor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using bankcraft::Tdm;
using bankfixture::Designer;
using bankfixture::dump;

namespace {

// Maps a data-row name onto one of the data module's row sets. Any other name, "card sets" among
// them, gives the card-set list.
RowSet& listOf(Tdm& dm, const QString& name) {
    if (name == QLatin1String("topics"))
        return dm.dstTema();
    if (name == QLatin1String("documents"))
        return dm.dstDoc();
    if (name == QLatin1String("programmes"))
        return dm.dstProg();
    if (name == QLatin1String("tests"))
        return dm.dstTask();
    return dm.dstQCardSet();
}

// Turns each row into its column values joined by "|", so a whole list, order included, can be
// compared with QCOMPARE.
QStringList shown(const RowSet& rows) {
    QStringList out;
    for (const db::Row& r : rows.rows()) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells << r.at(i).toString();
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

// Each test gets a new bank file, filled by bankfixture::fill, and a Designer built on it. The
// tests drive the data module's row sets and check the outcome in two places: in the designer's
// recorded messages and, through the test's own connection, in the bank.
class TstBankDm : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    // Connection to the current test's bank; cleanup resets it, so it is closed between tests.
    std::unique_ptr<db::Connection> m_bank;
    // Counter that gives every test and data row a new file name: bank1.fdb, bank2.fdb and so on.
    int m_file = 0;

    // A fresh bank for every test, at the level the test gives.
    Designer designer(int curLevel = 1) { return Designer(m_bank->params(), curLevel); }

  private slots:
    // Runs before each test and each data row, so no test sees another's deletions.
    void init() {
        m_bank = m_dbs.createBank(QStringLiteral("bank%1.fdb").arg(++m_file), true, 1);
        bankfixture::fill(*m_bank);
    }
    void cleanup() { m_bank.reset(); }

    // key locates the row, and question is the SysQuestCode of the last question still referring
    // to it. refusal and ask are the expected message texts, and table lists the codes left in the
    // table.
    void deletionIsRefusedWhileQuestionsReferToTheRow_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QVariantMap>("key");
        QTest::addColumn<int>("question");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("ask");
        QTest::addColumn<QString>("table");
        // Topic 2 at level 0 is held by question 101.
        QTest::newRow("topic") << "topics" << QVariantMap{{"TEMACODE", 2}, {"TEMALEVEL", 0}} << 101
                               << "Нельзя удалить тему, так как она содержит несколько вопросов"
                               << "Удалить \"Электробезопасность\"?"
                               << "select TemaCode from TEMA order by 1";
        // The document's confirmation puts CR LF between the verb and the name, unlike the
        // topic's.
        QTest::newRow("document") << "documents" << QVariantMap{{"DOCCODE", 11}, {"DOCLEVEL", 0}} << 102
                                  << "Нельзя удалить документ, так как он содержит несколько вопросов"
                                  << "Удалить\r\n\"Инструкция Б\"?"
                                  << "select DocCode from DOC order by 1";
    }
    // The first deletion is refused outright with an information message and no question, leaving
    // the table and the cursor as they were. Once the last question is deleted and committed
    // through the test's connection, the same call asks, is answered yes and removes the row.
    void deletionIsRefusedWhileQuestionsReferToTheRow() {
        QFETCH(QString, list);
        QFETCH(QVariantMap, key);
        QFETCH(int, question);
        QFETCH(QString, refusal);
        QFETCH(QString, ask);
        QFETCH(QString, table);
        Designer d = designer();
        RowSet& rows = listOf(*d.dm, list);
        rows.open();
        const QStringList before = dump(*m_bank, table);
        const QStringList pairs = dump(*m_bank, "select * from TEMADOC order by 1, 2, 3, 4");

        QVERIFY(rows.locate(key));
        QVERIFY(!rows.remove(d.dm->afterDelete(rows)));
        // Exactly one message: the refusal, with no confirmation asked before it.
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание!"));
        QCOMPARE(d.messages.last().text, refusal);
        QCOMPARE(d.messages.last().icon, MessageService::Icon::Information);
        QCOMPARE(dump(*m_bank, table), before);
        QVERIFY(rows.locate(key));

        // Its last question gone, the row may go: after the question, and without its pairs.
        db::exec(m_bank->defaultTransaction(), "delete from QUEST where SysQuestCode = :Q", {{"Q", question}});
        m_bank->defaultTransaction().commit();
        d.messages.clear();
        // The fake message service answers the next confirmation with the queued value; true means
        // yes.
        d.messages.answers.enqueue(true);
        QVERIFY(rows.remove(d.dm->afterDelete(rows)));
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.last().text, ask);
        QCOMPARE(d.messages.last().icon, MessageService::Icon::Question);
        QCOMPARE(d.messages.last().defaultButton, MessageService::Default::No);
        // The table has exactly one row fewer, and the TEMADOC dump must match the one taken
        // before.
        QCOMPARE(dump(*m_bank, table).size(), before.size() - 1);
        QVERIFY(!rows.locate(key));
        QCOMPARE(dump(*m_bank, "select * from TEMADOC order by 1, 2, 3, 4"), pairs);
    }

    // row is the index the cursor is put on, and ask is the confirmation expected for that row.
    void decliningADeletionLeavesTheListExactlyAsItWas_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("ask");
        QTest::newRow("topic") << "topics" << 2 << "Удалить \"Пожарная безопасность\"?";
        QTest::newRow("document") << "documents" << 2 << "Удалить\r\n\"Правила\"?";
        QTest::newRow("programme") << "programmes" << 1 << "Удалить\r\n\"Электротехника\"?";
        QTest::newRow("test") << "tests" << 1 << "Удалить\r\n\"Тест 2\"?";
        QTest::newRow("card set") << "card sets" << 1 << "Удалить\r\n\"Комплект 2\"?";
    }
    // The answer is no, so remove reports false. The list and its cursor must be unchanged, and so
    // must the content after close and open reread it from the bank.
    void decliningADeletionLeavesTheListExactlyAsItWas() {
        QFETCH(QString, list);
        QFETCH(int, row);
        QFETCH(QString, ask);
        Designer d = designer();
        RowSet& rows = listOf(*d.dm, list);
        rows.open();
        rows.setCurrentIndex(row);
        const QStringList before = shown(rows);
        d.messages.answers.enqueue(false);
        QVERIFY(!rows.remove(d.dm->afterDelete(rows)));
        QCOMPARE(d.messages.shown.size(), 1);
        QCOMPARE(d.messages.last().caption, QStringLiteral("Внимание!"));
        QCOMPARE(d.messages.last().text, ask);
        QCOMPARE(d.messages.last().defaultButton, MessageService::Default::No);
        QCOMPARE(shown(rows), before);
        QCOMPARE(rows.currentIndex(), row);
        // Closing and opening again rereads the list, so a row deleted in the bank but still held
        // on screen would show up here.
        rows.close();
        rows.open();
        QCOMPARE(shown(rows), before);
    }

    // firstCode is the code the filled bank gives the next new row of the list; table reads a
    // single row by its code.
    void newRowsCarryTheCurrentLevelFromTheMomentTheyAreBegun_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("codeField");
        QTest::addColumn<QString>("levelField");
        QTest::addColumn<QString>("nameField");
        QTest::addColumn<int>("firstCode");
        QTest::addColumn<QString>("table");
        QTest::newRow("topic") << "topics" << "TEMACODE" << "TEMALEVEL" << "TEMANAME" << 4
                               << "select TemaCode, TemaLevel, TemaName from TEMA where TemaCode = :C";
        QTest::newRow("document") << "documents" << "DOCCODE" << "DOCLEVEL" << "DOCNAME" << 13
                                  << "select DocCode, DocLevel, DocName from DOC where DocCode = :C";
        QTest::newRow("programme") << "programmes" << "PROGCODE" << "PROGLEVEL" << "PROGNAME" << 3
                                   << "select ProgCode, ProgLevel, ProgName from PROGRAMM where ProgCode = :C";
    }
    // The designer runs at level 3, and insert must set both the level and the code at once.
    // Cancelling does not free the code, so the next insert gets firstCode + 1, and posting keeps
    // it. The bank then has no row with firstCode and one with firstCode + 1, level 3 and the
    // given name.
    void newRowsCarryTheCurrentLevelFromTheMomentTheyAreBegun() {
        QFETCH(QString, list);
        QFETCH(QString, codeField);
        QFETCH(QString, levelField);
        QFETCH(QString, nameField);
        QFETCH(int, firstCode);
        QFETCH(QString, table);
        Designer d = designer(3);
        RowSet& rows = listOf(*d.dm, list);
        rows.open();
        rows.insert();
        QCOMPARE(rows.value(levelField).toInt(), 3);
        QCOMPARE(rows.value(codeField).toInt(), firstCode);
        // An abandoned row has used up its code.
        rows.cancel();
        rows.insert();
        QCOMPARE(rows.value(codeField).toInt(), firstCode + 1);
        QCOMPARE(rows.value(levelField).toInt(), 3);
        rows.setValue(nameField, QStringLiteral("Новая запись"));
        QVERIFY(rows.post());
        QCOMPARE(rows.value(codeField).toInt(), firstCode + 1);
        // A separate transaction on the test's connection reads what the designer committed.
        db::Transaction tr(*m_bank);
        QCOMPARE(db::query(tr, table, {{"C", firstCode}}).size(), 0);
        const db::Rows saved = db::query(tr, table, {{"C", firstCode + 1}});
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().integer(levelField), 3);
        QCOMPARE(saved.first().text(nameField), QStringLiteral("Новая запись"));
        tr.commit();
    }

    // row is the index deleted, landsOn the expected cursor index, and left the codes still
    // listed, in order. Deleting index 2 of tests 1, 2, 3 leaves 1, 2 with the cursor on index 1,
    // the test before. Deleting index 0 has no row before it, so the cursor lands on the new first
    // row, index 0.
    void deletedTestsAndCardSetsLeaveTheCursorOnTheRowBefore_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("landsOn");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("third test: the second") << "tests" << 2 << 1 << QStringList{"1", "2"};
        QTest::newRow("first test: the new first") << "tests" << 0 << 0 << QStringList{"2", "3"};
        QTest::newRow("second card set: the first") << "card sets" << 1 << 0 << QStringList{"1"};
        QTest::newRow("first card set: the new first") << "card sets" << 0 << 0 << QStringList{"2"};
    }
    void deletedTestsAndCardSetsLeaveTheCursorOnTheRowBefore() {
        QFETCH(QString, list);
        QFETCH(int, row);
        QFETCH(int, landsOn);
        QFETCH(QStringList, left);
        Designer d = designer();
        RowSet& rows = listOf(*d.dm, list);
        rows.open();
        rows.setCurrentIndex(row);
        d.messages.answers.enqueue(true);
        QVERIFY(rows.remove(d.dm->afterDelete(rows)));
        QCOMPARE(rows.currentIndex(), landsOn);
        QStringList codes;
        // Column 0 holds the code.
        for (const db::Row& r : rows.rows())
            codes << r.at(0).toString();
        QCOMPARE(codes, left);
    }

    // The topic, document and programme lists land on the row that followed the deleted one.
    void deletingAProgrammeRemovesOnlyItsRow() {
        // Deleting the first programme leaves one row in the list with the cursor on programme 2,
        // and PROGRAMM holds only 2|1. Question memberships, tests and test lines must stay as
        // dumped beforehand.
        Designer d = designer();
        RowSet& rows = d.dm->dstProg();
        rows.open();
        // Snapshots of the tables linked to programmes, taken before the deletion.
        const QStringList members = dump(*m_bank, "select * from QUESTPROG order by 1, 2, 3, 4");
        const QStringList tests = dump(*m_bank, "select * from TASK order by 1");
        const QStringList lines = dump(*m_bank, "select * from TASKLIST order by 1, 2, 4");
        rows.first();
        d.messages.answers.enqueue(true);
        QVERIFY(rows.remove(d.dm->afterDelete(rows)));
        QCOMPARE(rows.count(), 1);
        QCOMPARE(rows.value("PROGCODE").toInt(), 2);
        QCOMPARE(dump(*m_bank, "select ProgCode, ProgLevel from PROGRAMM"), QStringList{"2|1"});
        QCOMPARE(dump(*m_bank, "select * from QUESTPROG order by 1, 2, 3, 4"), members);
        QCOMPARE(dump(*m_bank, "select * from TASK order by 1"), tests);
        QCOMPARE(dump(*m_bank, "select * from TASKLIST order by 1, 2, 4"), lines);
    }

    void aDeletedTestTakesItsLinesInTheSameTransaction() {
        Designer d = designer();
        RowSet& rows = d.dm->dstTask();
        rows.open();
        rows.setCurrentIndex(2);
        d.messages.answers.enqueue(true);
        // Deleting the test at index 2, code 3, removes its TASKLIST lines, so only the lines of
        // tests 1 and 2 remain.
        QVERIFY(rows.remove(d.dm->afterDelete(rows)));
        QCOMPARE(dump(*m_bank, "select TaskCode, TemaCode, DocCode from TASKLIST order by 1, 2"),
                 (QStringList{"1|1|10", "2|1|11"}));

        // When the lines cannot go, the test stays too.
        db::Transaction& setup = m_bank->defaultTransaction();
        // The exception is committed on its own so that the trigger created next can name it.
        db::exec(setup, "CREATE EXCEPTION LINES_KEPT 'lines kept'");
        setup.commit();
        // The trigger raises the exception before any TASKLIST row is deleted, so deleting the
        // lines of test 1 fails.
        db::exec(setup, "CREATE TRIGGER LINES_KEPT_TRG FOR TASKLIST BEFORE DELETE AS BEGIN EXCEPTION LINES_KEPT; END");
        setup.commit();
        d.messages.clear();
        rows.first();
        d.messages.answers.enqueue(true);
        // The failed deletion shows an error carrying the database's exception text. TASK,
        // TASKLIST and the list stay unchanged, with the cursor still on index 0, so the test row
        // did not go without its lines.
        QVERIFY(!rows.remove(d.dm->afterDelete(rows)));
        QCOMPARE(d.messages.last().caption, QStringLiteral("Ошибка"));
        QVERIFY2(d.messages.last().text.startsWith(QStringLiteral("Изменение не сохранено в базе данных.\r\n")),
                 qPrintable(d.messages.last().text));
        QVERIFY(d.messages.last().text.contains(QStringLiteral("lines kept")));
        QCOMPARE(dump(*m_bank, "select TaskCode from TASK order by 1"), (QStringList{"1", "2"}));
        QCOMPARE(dump(*m_bank, "select TaskCode, TemaCode, DocCode from TASKLIST order by 1, 2"),
                 (QStringList{"1|1|10", "2|1|11"}));
        QCOMPARE(rows.count(), 2);
        QCOMPARE(rows.currentIndex(), 0);
    }

    // The counts and the line deletion the membership windows share take both halves of every key.
    void membershipStatementsKeepToTheirProgrammeAndPair() {
        // Each braced argument is a code and a level. Calls that differ only in the first argument
        // count 1 and 0, so that argument limits the count.
        Designer d = designer();
        Tdm& dm = *d.dm;
        QCOMPARE(dm.questProgCnt({1, 0}, {1, 0}, {10, 0}), 1);
        QCOMPARE(dm.questProgCnt({1, 0}, {2, 0}, {10, 0}), 1);
        QCOMPARE(dm.questProgCnt({2, 1}, {1, 0}, {10, 0}), 0);
        QCOMPARE(dm.questProgCnt({2, 0}, {2, 0}, {10, 0}), 0);

        // Only the lines of the programme's tests for the pair; nothing holds until committed.
        QCOMPARE(dm.taskListDel({10, 0}, {1, 0}, {1, 0}), 1);
        dm.rollbackWork();
        // The test's connection sees only committed rows, so 4 here proves the rollback.
        QCOMPARE(dump(*m_bank, "select count(*) from TASKLIST"), QStringList{"4"});
        QCOMPARE(dm.taskListDel({10, 0}, {1, 0}, {1, 0}), 1);
        dm.commitWork();
        QCOMPARE(dump(*m_bank, "select TaskCode, TemaCode, DocCode from TASKLIST order by 1, 2"),
                 (QStringList{"2|1|11", "3|1|10", "3|2|10"}));
    }

    void theLevelWriteReachesTheBankAndEveryWindow() {
        // writeCurLevel must update the SYS row and the shared context and emit levelChanged
        // exactly once with the new value. Afterwards isEditable is false for level 4 and true for
        // level 5.
        Designer d = designer(1);
        QSignalSpy changed(d.dm.get(), &Tdm::levelChanged);
        d.dm->writeCurLevel(5);
        QCOMPARE(dump(*m_bank, "select Content from SYS where Param = 'CurLevel'"), QStringList{"5"});
        QCOMPARE(d.ctx->CurLevel, 5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 5);
        QVERIFY(!d.dm->isEditable(4));
        QVERIFY(d.dm->isEditable(5));

        // A bank without the row has no level to set: the program keeps its own and is told so.
        db::exec(m_bank->defaultTransaction(), "delete from SYS where Param = 'CurLevel'");
        m_bank->defaultTransaction().commit();
        QVERIFY_THROWS_EXCEPTION(db::Error, d.dm->writeCurLevel(7));
        QCOMPARE(d.ctx->CurLevel, 5);
        QCOMPARE(changed.count(), 1);
    }

    // The server row needs a Firebird server named by ZELV_TEST_SERVER and is skipped without one.
    void anotherDesignersRowIsRefusedAtOnce_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("local bank") << false;
        QTest::newRow("server bank") << true;
    }
    // Designer a edits while a second connection, with transaction b, plays the other designer and
    // leaves its changes uncommitted; observer sees only committed data. The test checks that a's
    // write fails at once with a warning instead of waiting for b, and goes through once b rolls
    // back.
    void anotherDesignersRowIsRefusedAtOnce() {
        QFETCH(bool, server);
        std::unique_ptr<db::Connection> created;
        db::ConnectParams params = m_bank->params();
        if (server) {
            const TestServer s = TestServer::fromEnvironment();
            if (!s.available())
                QSKIP("No Firebird server configured (ZELV_TEST_SERVER); .ci/run starts one");
            // The database file is named after the process id, so test runs sharing one server use
            // separate files.
            params = TestDatabases::params(
                s.connectionString(QStringLiteral("tst_bankdm_%1.fdb").arg(QCoreApplication::applicationPid())));
            created = std::make_unique<db::Connection>(params);
            // The server bank is built from the schema script, given a CurLevel row at 0 and
            // filled like the local one.
            db::createDatabaseFromScript(*created, Settings::load(nullptr).bankSchemaScript);
            db::exec(created->defaultTransaction(),
                     "insert into SYS (Param, Content) values ('CurLevel', '0')");
            created->defaultTransaction().commit();
            bankfixture::fill(*created);
        }
        // Everything below is closed before the server's file goes.
        const auto dropCreated = qScopeGuard([&created] {
            // A failed drop is only logged, since the guard runs during scope exit, where a thrown
            // exception would end the program.
            try {
                if (created)
                    created->drop();
            } catch (const db::Error& e) {
                qWarning("%s", qPrintable(e.message()));
            }
        });
        Designer a(params, 0);
        db::Connection other(params);
        other.open();
        db::Transaction b(other);
        db::Connection observer(params);
        observer.open();

        // The other designer is in the middle of renaming the topic.
        db::exec(b, "update TEMA set TemaName = 'Чужое' where TemaCode = 2 and TemaLevel = 0");
        RowSet& topics = a.dm->dstTema();
        topics.open();
        QVERIFY(topics.locate({{"TEMACODE", 2}, {"TEMALEVEL", 0}}));
        topics.setValue("TEMANAME", QStringLiteral("Своё"));
        QElapsedTimer clock;
        clock.start();
        // post must fail within 5 seconds rather than wait for b, show one warning, and leave the
        // row in editing so the user's text is kept; observer still sees the old name.
        QVERIFY(!topics.post());
        QVERIFY2(clock.elapsed() < 5000, "the write waited for the other designer");
        QCOMPARE(a.messages.shown.size(), 1);
        QCOMPARE(a.messages.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(a.messages.last().icon, MessageService::Icon::Warning);
        QVERIFY2(a.messages.last().text.startsWith(
                     QStringLiteral("Эту запись сейчас изменяет другой пользователь. Изменение не сохранено, "
                                    "повторите его позже.\r\n")),
                 qPrintable(a.messages.last().text));
        QVERIFY(topics.isEditing());
        QCOMPARE(dump(observer, "select TemaName from TEMA where TemaCode = 2"),
                 QStringList{QStringLiteral("Электробезопасность")});

        // Once the other designer is done, the rename goes.
        b.rollback();
        QVERIFY(topics.post());
        QCOMPARE(dump(observer, "select TemaName from TEMA where TemaCode = 2"), QStringList{QStringLiteral("Своё")});

        // Pairs: the other designer is linking a document to the topic that we link too; our save,
        // which links another one first, writes nothing.
        db::exec(b, "insert into TEMADOC (TemaCode, TemaLevel, DocCode, DocLevel) values (3, 1, 10, 0)");
        bankcraft::PairEditor pairs(*a.dm, {3, 1});
        // Two documents are still free for topic 3/1; index 1 is 11/0 and index 0 is 10/0.
        QCOMPARE(pairs.available().size(), 2);
        pairs.link(1); // 11/0
        pairs.link(0); // 10/0, held by the other designer
        a.messages.clear();
        try {
            pairs.save();
            QFAIL("a pair held by another designer was written");
        } catch (const db::Error& e) {
            // The server names the pair the other designer holds.
            QVERIFY2(e.hasCode(db::codes::UniqueViolation), qPrintable(e.message()));
        }
        // Only the existing link to 12 is visible, so the 11/0 link written before the failing one
        // was not kept either.
        QCOMPARE(dump(observer, "select DocCode from TEMADOC where TemaCode = 3 order by 1"), QStringList{"12"});
        b.rollback();
        // The editor still holds both links after the failed save, so saving again once b has
        // rolled back writes both of them.
        pairs.save();
        QCOMPARE(dump(observer, "select DocCode from TEMADOC where TemaCode = 3 order by 1"),
                 (QStringList{"10", "11", "12"}));
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstBankDm)
#include "tst_bankdm.moc"

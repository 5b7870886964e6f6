// Update packages and exports: a new database with the bank's schema, the rows each one carries,
// the level raised in a package and kept in an export, the generators, the choice of programmes,
// and a failed copy that leaves no file behind.
#include "RecordingMessages.h"
#include "TestDatabases.h"
#include "tst_admin_fixture.h"
#include "tst_bank_progress.h"

#include "bankcraft/core/BankCopy.h"
#include "bankcraft/core/NewDatabase.h"
#include "bankcraft/core/PackageReceipt.h"

#include "DbError.h"
#include "ScriptRunner.h"
#include "Settings.h"

#include <QFile>
#include <QtTest>

using namespace bankcraft;

namespace {

// Tables an export copies but a package leaves empty.
const QStringList kOtherTables = {"PROGRAMM", "QUESTPROG", "TASK", "TASKLIST", "TESTOPT"};
// Tables neither a package nor an export fills.
const QStringList kCardTables = {"QCARDSET", "QCARD", "QCARDLIST"};

// 3000 copies of one byte; different seeds give different digests in rowsOf.
QByteArray pictureBytes(char seed) {
    return QByteArray(3000, seed);
}

// Two topics and two documents of different levels; question 1 with a picture, question 2 with a
// picture body but no picture file, question 3 of level 1, question 4 in no programme; programme 5
// exists at levels 0 and 1, programme 6 holds questions 2 and 3, programme 9 question 4 and no test;
// tests 7 and 8; one testing type; one card; GN_SYSQUESTCODE at 1500.
void fill(db::Connection& bank) {
    // Everything goes through the connection's default transaction, committed before the
    // generators are set.
    db::Transaction& tr = bank.defaultTransaction();
    bankfx::topic(tr, 1, 0, "Электробезопасность");
    bankfx::topic(tr, 2, 1, "Охрана труда");
    bankfx::document(tr, 1, 0, "ПТЭЭП", "PTEEP\\Index.htm");
    bankfx::document(tr, 2, 1, "ПОТ", "POT\\Index.htm");
    bankfx::pair(tr, 1, 0, 1, 0);
    bankfx::pair(tr, 2, 1, 2, 1);
    // Question 1 has a picture file name and a body; question 2 has an empty (not null) name with
    // a body, the case the copies leave without a body.
    bankfx::question(tr, {1, 0, 1, 1, {}, ".png", pictureBytes('a')});
    bankfx::question(tr, {2, 0, 1, 1, {}, "", pictureBytes('b')});
    bankfx::question(tr, {3, 1, 1, 1, {}, {}, {}});
    bankfx::question(tr, {4, 0, 1, 1, {}, {}, {}});
    // Programme 5 exists at two levels with different members, so choosing code 5 must bring both.
    bankfx::programme(tr, 5, 0, "Программа 5", {{1, 0}});
    bankfx::programme(tr, 5, 1, "Программа 5 уровня 1", {{2, 0}});
    bankfx::programme(tr, 6, 0, "Программа 6", {{2, 0}, {3, 1}});
    bankfx::programme(tr, 9, 0, "Программа 9", {{4, 0}});
    // Test 7 belongs to programme 5/0 with group 2, test 8 to 6/0 with group 3: the "7:2" and
    // "8:3" lines below.
    bankfx::task(tr, 7, 5, 0, 2);
    bankfx::task(tr, 8, 6, 0, 3);
    bankfx::testType(tr, 1);
    bankfx::card(tr, 1, 1);
    tr.commit();
    // Distinct values let the copies be checked generator by generator.
    db::runScript(bank, "SET GENERATOR GN_SYSQUESTCODE TO 1500; SET GENERATOR GN_TEMACODE TO 12; "
                        "SET GENERATOR GN_DOCCODE TO 13; SET GENERATOR GN_PROGCODE TO 14; "
                        "SET GENERATOR GN_TASKCODE TO 15; SET GENERATOR GN_TESTCODE TO 16; "
                        "SET GENERATOR GN_QCARDSET TO 17;");
}

// gen_id(name, 0) reads a generator's current value without changing it.
QMap<QString, qint64> generators(db::Connection& conn) {
    db::Transaction tr(conn);
    QMap<QString, qint64> out;
    for (const QString& g : exportedGenerators() + QStringList{"GN_QCARDSET"})
        out.insert(
            g, db::scalar(tr, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(g)).toLongLong());
    tr.commit();
    return out;
}

// Each row joined with ':' and the list sorted, e.g. a row (1, false) gives "1:false".
QStringList column(db::Connection& conn, const QString& sql) {
    db::Transaction tr(conn);
    QStringList out;
    for (const db::Row& r : db::query(tr, sql)) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells << r.at(i).toString();
        out << cells.join(u':');
    }
    tr.commit();
    out.sort();
    return out;
}

} // namespace

class TestBankCopy : public QObject {
    Q_OBJECT

    TestDatabases m_templates;
    // Recreated in init, so each test writes into a new folder while m_templates keeps the filled
    // bank.
    std::unique_ptr<TestDatabases> m_dbs;
    Settings m_settings = Settings::load(nullptr);

    // A copy of the filled bank, made once: creating a database costs more than copying its file.
    std::unique_ptr<db::Connection> bank(const QString& level = "4") {
        // The copy keeps the name "bank.fdb", so a second call in the same test would hit an
        // existing file and stop the run.
        const QString file = bankfx::copied(m_templates, *m_dbs, "bank.fdb");
        auto conn = std::make_unique<db::Connection>(TestDatabases::params(file));
        // Overwrites CurLevel through sys's upsert; the default "4" is what most tests start from.
        bankfx::sys(conn->defaultTransaction(), "CurLevel", level);
        conn->defaultTransaction().commit();
        return conn;
    }
    // A copy as the installation that receives it opens it: packages with the package account, exports
    // with the programs' own.
    std::unique_ptr<db::Connection> openAs(const QString& file, const QString& user) {
        // Opened immediately, so a wrong account fails here and not at the first query.
        auto conn = std::make_unique<db::Connection>(TestDatabases::params(file, user));
        conn->open();
        return conn;
    }

  private slots:
    void initTestCase() { fill(*m_templates.createBank("bank.fdb")); }
    void init() { m_dbs = std::make_unique<TestDatabases>(); }

    // A package carries the content tables with the level raised by one (4 to 5) and leaves the
    // source's own level alone.
    void packageCarriesContentWithLevelRaised() {
        auto source = bank("4");
        RecordingProgress progress;
        const QString file = m_dbs->path("package.fdb");
        const CopyCounts counts = prepareUpdatePackage(*source, file, m_settings, progress);

        auto package = openAs(file, m_settings.packageUser);
        QCOMPARE(bankfx::curLevel(*package), QString("5"));
        QCOMPARE(bankfx::curLevel(*source), QString("4"));
        QCOMPARE(column(*package, "select Param, Content from SYS where Param <> 'CurLevel'"),
                 QStringList({"DBType:BTZ", "VersionDB:2.2_DEMO"}));

        auto expected = bankfx::content(*source);
        auto got = bankfx::content(*package);
        QCOMPARE(got["TEMA"], expected["TEMA"]);
        QCOMPARE(got["DOC"], expected["DOC"]);
        QCOMPARE(got["TEMADOC"], expected["TEMADOC"]);
        QCOMPARE(got["ANSWER"], expected["ANSWER"]);
        // Question 2's picture body has no file name and stays behind; question 1 keeps its picture.
        QCOMPARE(column(*package, "select SysQuestCode, PictBody is null from QUEST order by SysQuestCode"),
                 QStringList({"1:false", "2:true", "3:true", "4:true"}));
        const QStringList questWithoutPictures =
            column(*package,
                   "select SysQuestCode, SysQuestLevel, TemaCode, DocCode, QuestText, PictFile from QUEST");
        QCOMPARE(
            questWithoutPictures,
            column(*source,
                   "select SysQuestCode, SysQuestLevel, TemaCode, DocCode, QuestText, PictFile from QUEST"));

        // Programmes, tests, testing types and cards stay empty, and every generator reads 0.
        for (const QString& t : kOtherTables + kCardTables)
            QVERIFY2(bankfx::content(*package, {t})[t].isEmpty(), qPrintable(t));
        for (qint64 v : generators(*package))
            QCOMPARE(v, 0);
        // Written without forced writes for speed, the file has them back once complete.
        QCOMPARE(column(*package, "select MON$FORCED_WRITES from MON$DATABASE"), QStringList{"1"});
        QCOMPARE(counts.size(), 6);
        // Three stages at positions 0, 10 and 60, and the sink receives no other stage.
        QCOMPARE(progress.stages, (QList<QPair<QString, int>>{
                                      {Stage::Topics, 0}, {Stage::Questions, 10}, {Stage::Answers, 60}}));
    }

    void packageOfBankWithoutQuestions() {
        // Only topic, document and pair rows travel when QUEST is empty; the level is raised as in
        // the other package tests.
        auto source = m_dbs->createBank("bank.fdb", true, 2);
        bankfx::topic(source->defaultTransaction(), 1, 0, "Тема");
        bankfx::document(source->defaultTransaction(), 1, 0, "Документ", "D\\Index.htm");
        bankfx::pair(source->defaultTransaction(), 1, 0, 1, 0);
        source->defaultTransaction().commit();
        NoProgress progress;
        const QString file = m_dbs->path("package.fdb");
        prepareUpdatePackage(*source, file, m_settings, progress);

        auto package = openAs(file, m_settings.packageUser);
        const auto got = bankfx::content(*package);
        QCOMPARE(got["TEMA"].size(), 1);
        QCOMPARE(got["DOC"].size(), 1);
        QCOMPARE(got["TEMADOC"].size(), 1);
        QVERIFY(got["QUEST"].isEmpty());
        QVERIFY(got["ANSWER"].isEmpty());
        QCOMPARE(bankfx::curLevel(*package), QString("3"));
    }

    // A level that is no number fails the package and leaves no file; a bank without the row gives a
    // package without it.
    void packageLevelRow_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("fails");
        // Text that is not a whole number throws; surrounding blanks are accepted and give 5; a
        // bank without the row gives a package without it, read back as an empty string.
        QTest::newRow("not a number") << "четыре" << true;
        QTest::newRow("fraction") << "4.5" << true;
        QTest::newRow("blanks around") << " 4 " << false;
        QTest::newRow("no row") << QString() << false;
    }
    void packageLevelRow() {
        QFETCH(QString, content);
        QFETCH(bool, fails);
        auto source = bank();
        // A null QString marks the "no row" case, apart from any text content.
        if (content.isNull())
            db::exec(source->defaultTransaction(), "delete from SYS where Param = 'CurLevel'");
        else
            bankfx::sys(source->defaultTransaction(), "CurLevel", content);
        source->defaultTransaction().commit();
        NoProgress progress;
        const QString file = m_dbs->path("package.fdb");
        if (fails) {
            // The failure is a db::Error thrown out of prepareUpdatePackage, and the partly
            // written file is removed.
            QVERIFY_THROWS_EXCEPTION(db::Error, prepareUpdatePackage(*source, file, m_settings, progress));
            QVERIFY(!QFile::exists(file));
            return;
        }
        prepareUpdatePackage(*source, file, m_settings, progress);
        auto package = openAs(file, m_settings.packageUser);
        QCOMPARE(bankfx::curLevel(*package), content.isNull() ? QString() : QString("5"));
    }

    // An export copies content, programmes, tests, testing types and SYS as they are, keeps the
    // level, and leaves cards empty.
    void exportCopiesBankButCards() {
        auto source = bank("4");
        RecordingProgress progress;
        const QString file = m_dbs->path("export.fdb");
        exportBank(*source, file, m_settings, ExportChoice::wholeBank(), progress);

        auto copy = openAs(file, m_settings.dbUser);
        const QStringList tables = bankfx::contentTables() + kOtherTables + QStringList{"SYS"};
        auto expected = bankfx::content(*source, tables);
        const auto got = bankfx::content(*copy, tables);
        // Question 2's picture body without a file name is not exported.
        for (QString& line : expected["QUEST"])
            if (line.startsWith("SYSQUESTCODE=2|"))
                line.replace(QRegularExpression("PICTBODY=[0-9a-f]+$"), "PICTBODY=<null>");
        for (const QString& t : tables)
            QCOMPARE(got[t], expected[t]);
        for (const QString& t : kCardTables)
            QVERIFY2(bankfx::content(*copy, {t})[t].isEmpty(), qPrintable(t));
        // Generators match the source's, except GN_QCARDSET, which stays at 0 because cards are
        // not copied.
        QMap<QString, qint64> generatorValues = generators(*source);
        generatorValues["GN_QCARDSET"] = 0;
        QCOMPARE(generators(*copy), generatorValues);
        // The keys and indexes that were set aside while the rows went in are all back.
        const QString indexes =
            "select rdb$index_name, coalesce(rdb$index_inactive, 0), rdb$unique_flag from "
            "rdb$indices where coalesce(rdb$system_flag, 0) = 0";
        QCOMPARE(column(*copy, indexes), column(*source, indexes));
        QCOMPARE(
            column(*copy, "select rdb$constraint_name, rdb$constraint_type from rdb$relation_constraints"),
            column(*source, "select rdb$constraint_name, rdb$constraint_type from rdb$relation_constraints"));
        // The copy serves as a bank of its own: the next question continues the numbering.
        QCOMPARE(copy->genId("GN_SYSQUESTCODE"), 1501);
        // Unlike the package, the export has a programmes stage at 80, and answers start at 50.
        QCOMPARE(
            progress.stages,
            (QList<QPair<QString, int>>{
                {Stage::Topics, 0}, {Stage::Questions, 10}, {Stage::Answers, 50}, {Stage::Programmes, 80}}));
    }

    void exportByProgrammes_data() {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<bool>("allQuestions");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("programmes");
        QTest::addColumn<QStringList>("tasks");
        // Code 5 brings programmes 5/0 and 5/1, their questions 1 and 2, and test 7 of 5/0.
        QTest::newRow("a code held at two levels") << QList<int>{5} << false << QStringList{"1:0", "2:0"}
                                                   << QStringList{"5:0", "5:1"} << QStringList{"7:2"};
        // Question 2 is in programmes 5/1 and 6/0 and must appear once.
        QTest::newRow("a question in two marked programmes")
            << QList<int>{5, 6} << false << QStringList{"1:0", "2:0", "3:1"}
            << QStringList{"5:0", "5:1", "6:0"} << QStringList{"7:2", "8:3"};
        // With all questions every question is copied, while programmes and tests still follow the
        // marked code.
        QTest::newRow("all questions") << QList<int>{6} << true << QStringList{"1:0", "2:0", "3:1", "4:0"}
                                       << QStringList{"6:0"} << QStringList{"8:3"};
        // Programme 9 has no test, so TASK and TASKLIST stay empty.
        QTest::newRow("a programme without tests")
            << QList<int>{9} << false << QStringList{"4:0"} << QStringList{"9:0"} << QStringList{};
    }
    void exportByProgrammes() {
        QFETCH(QList<int>, codes);
        QFETCH(bool, allQuestions);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, programmes);
        QFETCH(QStringList, tasks);
        auto source = bank();
        NoProgress progress;
        const QString file = m_dbs->path("export.fdb");
        exportBank(*source, file, m_settings,
                   ExportChoice::ofProgrammes(QSet<int>(codes.cbegin(), codes.cend()), allQuestions),
                   progress);

        auto copy = openAs(file, m_settings.dbUser);
        QCOMPARE(column(*copy, "select SysQuestCode, SysQuestLevel from QUEST"), questions);
        QStringList answers;
        for (const QString& q : questions)
            answers << q + ":1" << q + ":2";
        QCOMPARE(column(*copy, "select SysQuestCode, SysQuestLevel, AnsCode from ANSWER"), answers);
        QCOMPARE(column(*copy, "select ProgCode, ProgLevel from PROGRAMM"), programmes);
        QCOMPARE(column(*copy, "select TaskCode, Grp from TASKLIST"), tasks);
        QCOMPARE(column(*copy, "select count(*) from TASK"), QStringList{QString::number(tasks.size())});
        // Memberships of the marked programmes only, each with its programme's level.
        const QString marked = column(*copy, "select list(ProgCode) from PROGRAMM").value(0);
        QCOMPARE(
            column(*copy, "select ProgCode, ProgLevel, SysQuestCode from QUESTPROG"),
            column(*source, QStringLiteral("select ProgCode, ProgLevel, SysQuestCode from QUESTPROG where "
                                           "ProgCode in (%1)")
                                .arg(marked)));
        // Everything else as in the whole export.
        QCOMPARE(bankfx::content(*copy, {"TEMA", "DOC", "TEMADOC", "TESTOPT", "SYS"}),
                 bankfx::content(*source, {"TEMA", "DOC", "TEMADOC", "TESTOPT", "SYS"}));
        // Question 1 is on the source's only card, and the card list is still not copied.
        QVERIFY(bankfx::content(*copy, {"QCARDLIST"})["QCARDLIST"].isEmpty());
    }

    // An existing file is replaced; a database that cannot get its schema is not left behind.
    void newDatabaseReplacesOrLeavesNothing() {
        const QString file = m_dbs->path("target.fdb");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database");
        }
        // Any existing file counts, even one that is no database.
        QVERIFY(databaseExists(file, m_settings));
        // Building over an existing file replaces it with a real bank holding QUEST.
        NewDatabase(file, m_settings).seal();
        QCOMPARE(column(*openAs(file, m_settings.dbUser), "select count(*) from rdb$relations where "
                                                          "rdb$relation_name = 'QUEST'"),
                 QStringList{"1"});

        Settings broken = m_settings;
        broken.bankSchemaScript = m_dbs->path("missing.sql");
        // A missing schema script makes the constructor throw, and the file it replaced is not
        // left behind.
        QVERIFY_THROWS_EXCEPTION(db::Error, NewDatabase(file, broken));
        QVERIFY(!QFile::exists(file));
    }

    // Rows that break a key of the schema (from a bank made without that key) fail the copy when the
    // key is built again, and leave no file.
    void copyBreakingAKeyLeavesNothing() {
        QFile full(m_settings.bankSchemaScript);
        QVERIFY(full.open(QIODevice::ReadOnly));
        QString script = QString::fromLatin1(full.readAll());
        // The check below confirms the key really was removed, so the two topics with equal code
        // and level can both go in.
        script.replace(",\n  CONSTRAINT PK_TEMA PRIMARY KEY (TEMACODE, TEMALEVEL)", "");
        QVERIFY(!script.contains("PK_TEMA "));
        auto source = m_dbs->createWithScript("keyless.fdb", script);
        bankfx::topic(source->defaultTransaction(), 1, 0, "Тема");
        bankfx::topic(source->defaultTransaction(), 1, 0, "Та же тема");
        bankfx::sys(source->defaultTransaction(), "CurLevel", "1");
        source->defaultTransaction().commit();
        NoProgress progress;
        const QString file = m_dbs->path("package.fdb");
        // The copy fails when the primary key is built over the duplicate topics, and no file
        // remains.
        QVERIFY_THROWS_EXCEPTION(db::Error, prepareUpdatePackage(*source, file, m_settings, progress));
        QVERIFY(!QFile::exists(file));
    }

    void localOrServer_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("local");
        // Plain paths, a relative path, a drive letter and a colon after a slash are all local.
        QTest::newRow("absolute path") << "/srv/zelv/pkg.fdb" << true;
        QTest::newRow("relative path") << "Base/pkg.fdb" << true;
        QTest::newRow("drive letter") << "D:\\base\\pkg.fdb" << true;
        QTest::newRow("colon inside a folder name") << "/tmp/a:b/pkg.fdb" << true;
        // A host before the first colon (with or without a port), a UNC name or a URL makes the
        // name a server one.
        QTest::newRow("host and path") << "server:/srv/zelv/pkg.fdb" << false;
        QTest::newRow("host and drive") << "server:D:\\base\\pkg.fdb" << false;
        QTest::newRow("host with port") << "server/3051:/srv/pkg.fdb" << false;
        QTest::newRow("host and alias") << "server:zelv" << false;
        QTest::newRow("UNC") << "\\\\server\\base\\pkg.fdb" << false;
        QTest::newRow("URL") << "inet://server/srv/pkg.fdb" << false;
    }
    void localOrServer() {
        QFETCH(QString, name);
        QFETCH(bool, local);
        QCOMPARE(isLocalDatabase(name), local);
    }

    // A package written to a server, created there with the create account and read back with the
    // package account.
    void packageOnServer() {
        const TestServer server = TestServer::fromEnvironment();
        // Skipped unless a server is configured in the environment.
        if (!server.available())
            QSKIP("no Firebird server configured (ZELV_TEST_SERVER)");
        Settings remote = m_settings;
        // All three accounts are the programs' own account on the server.
        remote.createUser = remote.packageUser = remote.dbUser;
        remote.createPassword = remote.packagePassword = remote.dbPassword;
        auto source = bank("6");
        const QString file =
            server.connectionString(QStringLiteral("package_%1.fdb").arg(QCoreApplication::applicationPid()));
        NoProgress progress;
        prepareUpdatePackage(*source, file, remote, progress);
        QVERIFY(databaseExists(file, remote));
        {
            // The receipt is scoped so it is gone before the database is dropped; level 7 is the
            // bank's 6 raised by one.
            PackageReceipt receipt(file, remote);
            QCOMPARE(receipt.level(), 7);
        }
        // Dropped with the default parameters so no package is left on the server.
        db::Connection cleanup(TestDatabases::params(file));
        cleanup.open();
        cleanup.drop();
    }
};

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(TestBankCopy)
#include "tst_bankcopy.moc"

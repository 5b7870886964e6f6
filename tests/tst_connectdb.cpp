// The connect-and-check routine on real databases: every outcome, its message, caption and icon,
// in the variants of the three programs.
#include "AppContext.h"
#include "ConnectDB.h"
#include "RecordingMessages.h"
#include "Statement.h"
#include "TestDatabases.h"

#include <QtTest>

using Icon = MessageService::Icon;
// These declarations let the enum types be used as QTest data columns and read back with QFETCH;
// addColumn<ProgramKind> and the others would not compile without them.
Q_DECLARE_METATYPE(ProgramKind)
Q_DECLARE_METATYPE(DbKind)
Q_DECLARE_METATYPE(MessageService::Icon)

class TestConnectDb : public QObject {
    Q_OBJECT
private slots:
    // Builds every file that the data rows name, once, before any test function runs. The rows
    // refer to these files only by their names inside the test folder.
    void initTestCase();
    void outcomes_data();
    void outcomes();
    void bankcraftReadsTheCurrentLevelOfACheckedBank();
    void loginRefusedByTheServer_data();
    void loginRefusedByTheServer();
    void anOpenConnectionIsNotCheckedAgain();
    void aFailedCheckKeepsTheNameAndTriesItAgain();
    void defaultsFollowTheWorkingDirectory();

private:
    // Each test row gets its own AppContext, so a connection opened or left closed by one row
    // cannot affect the next. The start and temp folders are both the test folder, and the INI
    // path names a file that initTestCase never creates.
    std::unique_ptr<AppContext> context(ProgramKind program, RecordingMessages& msgs) const;
    // Gives the full path inside the test folder. outcomes() compares the stored database name
    // against this path, so it must be built the same way here and there.
    QString file(const QString& name) const { return m_dbs.path(name); }

    // Owns the folder that holds every database created during the run.
    TestDatabases m_dbs;
};

namespace {
// The messages join their lines with a carriage return and a line feed, so the expected texts are
// built with this value and not with a bare "\n".
const QString kCrLf = "\r\n";
// Writes the three SYS rows that the check reads. A null version skips the VersionDB row entirely,
// which gives the "version row missing" case. DBType and CurLevel are always written, and the
// level defaults to the numeric text "0".
void addSys(db::Connection& c, const QString& version, const QString& type, const QString& level = "0") {
    const QString ins = "insert into SYS (Param, Content) values (:Param, :Content)";
    if (!version.isNull())
        db::exec(c.defaultTransaction(), ins, {{"Param", "VersionDB"}, {"Content", version}});
    db::exec(c.defaultTransaction(), ins, {{"Param", "DBType"}, {"Content", type}});
    db::exec(c.defaultTransaction(), ins, {{"Param", "CurLevel"}, {"Content", level}});
    // Commits, so that the separate connection that ConnectDB opens later can see the rows.
    c.defaultTransaction().commit();
}
} // namespace

void TestConnectDb::initTestCase() {
    // good.fdb must pass every check. The level 3 given here is the value
    // bankcraftReadsTheCurrentLevelOfACheckedBank expects to read back.
    m_dbs.createBank("good.fdb", true, 3);
    m_dbs.createPerson("person.fdb");
    m_dbs.createProt("prot.fdb");
    // Each of these four banks gets its SYS rows from addSys and differs in one way from a passing
    // bank: no version, version 2.1, type XYZ, or a level that is not a number.
    addSys(*m_dbs.createBank("noversion.fdb", false), QString(), "BTZ");
    addSys(*m_dbs.createBank("oldversion.fdb", false), "2.1", "BTZ");
    addSys(*m_dbs.createBank("othertype.fdb", false), "2.2_DEMO", "XYZ");
    addSys(*m_dbs.createBank("badlevel.fdb", false), "2.2_DEMO", "BTZ", "три");
    // This file is a valid database without a SYS table, so reading the version fails outright
    // instead of returning a wrong value.
    m_dbs.createWithScript("nosys.fdb", "create table OTHER (A integer);");
    // A start folder as users name it: Cyrillic letters and blanks.
    QDir().mkpath(file("Мои документы/ЗЕЛВ"));
    // Opening this path checks that file names with non-ASCII letters and blanks reach the engine
    // intact.
    m_dbs.createBank("Мои документы/ЗЕЛВ/база заданий.fdb");
    // Damage as it comes: a copy cut short, pages overwritten, a file that is no database at all.
    QVERIFY(QFile::copy(file("good.fdb"), file("truncated.fdb")));
    // Cutting the copy to half the size of good.fdb leaves the start of the file intact but loses
    // its end.
    QVERIFY(QFile::resize(file("truncated.fdb"), QFileInfo(file("good.fdb")).size() / 2));
    QVERIFY(QFile::copy(file("good.fdb"), file("corrupt.fdb")));
    {
        QFile f(file("corrupt.fdb"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Everything from offset 8192 to the end of the file is overwritten with one repeated
        // byte. The start of the file is left as it was.
        f.seek(8192);
        f.write(QByteArray(f.size() - 8192, char(0x5A)));
    }
    {
        QFile f(file("notes.fdb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Список дел на понедельник\n").repeated(400));
    }
    // SYS is created under the user name SOMEONE_ELSE, so the user the program connects as has no
    // rights on it. The "no permission" rows use this file.
    m_dbs.createWithScript("perm.fdb",
                           "create table SYS (PARAM varchar(50), CONTENT varchar(250));"
                           "insert into SYS values ('VersionDB', '2.2_DEMO'); insert into SYS values ('DBType', 'BTZ');",
                           "SOMEONE_ELSE");
}

std::unique_ptr<AppContext> TestConnectDb::context(ProgramKind program, RecordingMessages& msgs) const {
    return std::make_unique<AppContext>(program, m_dbs.dir(), m_dbs.dir(), m_dbs.path("none.INI"), &msgs);
}

// Each row gives the program, the database kind, the file, and the expected caption, text and
// icon. An empty caption means success with no message shown.
void TestConnectDb::outcomes_data() {
    QTest::addColumn<ProgramKind>("program");
    QTest::addColumn<DbKind>("kind");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("caption"); // empty: no message, connection open
    QTest::addColumn<QString>("text");    // a prefix of the message for server texts
    QTest::addColumn<Icon>("icon");
    // One-letter aliases keep each row short enough to read.
    const auto T = ProgramKind::Testdesk;
    const auto S = ProgramKind::Studydesk;
    const auto B = ProgramKind::Bankcraft;
    const QString attention = "Внимание!";
    const QString need = "Требуется база данных версии 2.2_DEMO";

    // For the success rows the icon column is never compared, because outcomes() returns before it
    // reaches that check.
    QTest::newRow("bank ok") << T << DbKind::Bank << "good.fdb" << "" << "" << Icon::Information;
    QTest::newRow("person ok") << B << DbKind::Person << "person.fdb" << "" << "" << Icon::Information;
    QTest::newRow("prot ok") << T << DbKind::Prot << "prot.fdb" << "" << "" << Icon::Information;
    QTest::newRow("studydesk ok") << S << DbKind::Bank << "good.fdb" << "" << "" << Icon::Information;

    // Because the VersionDB row is absent, nothing is printed between "= " and the line break.
    QTest::newRow("version row missing")
        << T << DbKind::Bank << "noversion.fdb" << attention
        << "Версия базы данных тестовых заданий = " + kCrLf + need << Icon::Information;
    QTest::newRow("wrong version") << B << DbKind::Bank << "oldversion.fdb" << attention
                                   << "Версия базы данных тестовых заданий = 2.1" + kCrLf + need << Icon::Information;
    // The Studydesk text is shorter than the Testdesk and Bankcraft text: it leaves out the words
    // that name the database kind.
    QTest::newRow("wrong version, studydesk") << S << DbKind::Bank << "oldversion.fdb" << attention
                                              << "Версия базы данных = 2.1" + kCrLf + need << Icon::Information;

    // The type-mismatch texts name the kind that was found and the kind that is required. The
    // Testdesk and Bankcraft texts end in a blank and the Studydesk ones do not; the comparison is
    // exact, so that blank matters.
    QTest::newRow("personnel where bank")
        << T << DbKind::Bank << "person.fdb" << attention
        << "Попытка подключить БД сотрудников." + kCrLf + "Требуется БД тестовых заданий " << Icon::Information;
    QTest::newRow("protocols where bank")
        << B << DbKind::Bank << "prot.fdb" << attention
        << "Попытка подключить БД протоколов." + kCrLf + "Требуется БД тестовых заданий " << Icon::Information;
    QTest::newRow("bank where protocols")
        << T << DbKind::Prot << "good.fdb" << attention
        << "Попытка подключить БД тестовых заданий." + kCrLf + "Требуется БД протоколов " << Icon::Information;
    // As the expected string shows, an unrecognized DBType gets the same text as a personnel
    // database.
    QTest::newRow("unknown type") << T << DbKind::Bank << "othertype.fdb" << attention
                                  << "Попытка подключить БД сотрудников." + kCrLf + "Требуется БД тестовых заданий "
                                  << Icon::Information;
    QTest::newRow("protocols where bank, studydesk")
        << S << DbKind::Bank << "prot.fdb" << attention
        << "Попытка подключить БД протоколов." + kCrLf + "Требуется БД тестовых заданий" << Icon::Information;
    QTest::newRow("unknown type, studydesk")
        << S << DbKind::Bank << "othertype.fdb" << attention
        << "Попытка подключить БД сотрудников." + kCrLf + "Требуется БД тестовых заданий" << Icon::Information;

    // A missing SYS table is reported as a version mismatch. This row checks the personnel kind
    // under Testdesk.
    QTest::newRow("no SYS table")
        << T << DbKind::Person << "nosys.fdb" << attention
        << "Версия базы данных сотрудников не соответствует версии программы." + kCrLf + need << Icon::Information;
    QTest::newRow("no SYS table, studydesk")
        << S << DbKind::Bank << "nosys.fdb" << attention
        << "Версия базы данных не соответствует версии программы." + kCrLf + need << Icon::Information;
    // Bankcraft parses CurLevel, so a level that is not a number fails the check with the version
    // text. The next row shows that Testdesk accepts the same file.
    QTest::newRow("level not a number, bankcraft")
        << B << DbKind::Bank << "badlevel.fdb" << attention
        << "Версия базы данных тестовых заданий не соответствует версии программы." + kCrLf + need
        << Icon::Information;
    QTest::newRow("level not a number, testdesk does not read it")
        << T << DbKind::Bank << "badlevel.fdb" << "" << "" << Icon::Information;

    // This is the second line of the permission message. Note the blank before the period in the
    // Testdesk text; the match is exact.
    const QString perm = "Возможно, выбранный файл не является базой данных ЗЕЛВ.";
    QTest::newRow("no permission") << T << DbKind::Bank << "perm.fdb" << attention
                                   << "Отсутствуют права на работу с базой данных тестовых заданий ." + kCrLf + perm
                                   << Icon::Information;
    QTest::newRow("no permission, studydesk") << S << DbKind::Bank << "perm.fdb" << attention
                                              << "Отсутствуют права на работу с базой данных." + kCrLf + perm
                                              << Icon::Information;

    QTest::newRow("cyrillic folder with blanks")
        << T << DbKind::Bank << "Мои документы/ЗЕЛВ/база заданий.fdb" << "" << "" << Icon::Information;

    // A server's refusal: what happened in Russian, then the fixed lead-in and the server's text.
    const QString server = kCrLf + "В результате попытки подключения к серверу" + kCrLf +
                           "  получено сообщение об ошибке:" + kCrLf;
    // This file does not exist under the test folder. outcomes() also checks that the server text
    // names it.
    QTest::newRow("missing file") << T << DbKind::Bank << "Base/ZELV_BTZ.demo" << "Ошибка сервера"
                                  << "Файл базы данных не найден." + server << Icon::Error;
    QTest::newRow("not a database") << S << DbKind::Bank << "notes.fdb" << "Ошибка сервера"
                                    << "Файл не является базой данных." + server << Icon::Error;
    QTest::newRow("truncated copy") << T << DbKind::Bank << "truncated.fdb" << "Ошибка сервера"
                                    << "База данных повреждена." + server << Icon::Error;
    QTest::newRow("overwritten pages") << B << DbKind::Bank << "corrupt.fdb" << "Ошибка сервера"
                                       << "База данных повреждена." + server << Icon::Error;
    // An empty column makes outcomes() set a null name, which is refused by the client and not by
    // the server. The Testdesk and Bankcraft lead-in has a blank before the line break.
    QTest::newRow("empty name") << B << DbKind::Prot << "" << "Ошибка клиента"
                                << "В результате попытки подключения к БД протоколов " + kCrLf +
                                       "  получено сообщение об ошибке:" + kCrLf
                                << Icon::Error;
    QTest::newRow("empty name, studydesk") << S << DbKind::Bank << "" << "Ошибка клиента"
                                           << "В результате попытки подключения к БД" + kCrLf +
                                                  "  получено сообщение об ошибке:" + kCrLf
                                           << Icon::Error;
}

// Sets the name, runs ConnectDB once, then checks the result, the open state, that exactly one
// message was shown and what it says, and that the name survives a failure.
void TestConnectDb::outcomes() {
    QFETCH(ProgramKind, program);
    QFETCH(DbKind, kind);
    QFETCH(QString, database);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(Icon, icon);
    RecordingMessages msgs;
    auto ctx = context(program, msgs);
    // An empty column becomes a null QString, not the folder path, so the empty-name rows really
    // pass no name at all.
    ctx->connection(kind).setDatabaseName(database.isEmpty() ? QString() : file(database));

    const bool ok = ConnectDB(*ctx, kind);

    // Success is defined by the caption column being empty.
    QCOMPARE(ok, caption.isEmpty());
    // The connection must be open exactly when ConnectDB returns true; a failed check must leave
    // it closed.
    QCOMPARE(ctx->connection(kind).isOpen(), ok);
    if (ok) {
        QVERIFY(msgs.shown.isEmpty());
        return;
    }
    // A failure shows exactly one message, whichever step failed.
    QCOMPARE(msgs.shown.size(), 1);
    QCOMPARE(msgs.last().caption, caption);
    QCOMPARE(msgs.last().icon, icon);
    // Rows with the error icon carry only a fixed prefix; the rest is text from the server or the
    // client.
    if (icon == Icon::Error) {
        // Server and client texts follow the fixed lead-in.
        QVERIFY2(msgs.last().text.startsWith(text), qPrintable(msgs.last().text));
        // Being longer than the prefix shows that some server or client text really followed the
        // lead-in.
        QVERIFY(msgs.last().text.size() > text.size());
        if (database.endsWith(".demo"))
            QVERIFY2(msgs.last().text.contains("ZELV_BTZ.demo"), qPrintable(msgs.last().text));
    } else {
        // Rows with the information icon have a fully fixed text, so the whole string is compared.
        QCOMPARE(msgs.last().text, text);
    }
    // A failed check leaves the name for the next attempt.
    QCOMPARE(ctx->connection(kind).databaseName(), database.isEmpty() ? QString() : file(database));
}

// The same good.fdb is connected under two programs. Bankcraft stores the level read from SYS,
// while Testdesk leaves CurLevel at 0.
void TestConnectDb::bankcraftReadsTheCurrentLevelOfACheckedBank() {
    RecordingMessages msgs;
    auto ctx = context(ProgramKind::Bankcraft, msgs);
    ctx->DB_BTZ().setDatabaseName(file("good.fdb"));
    QVERIFY(ConnectDB(*ctx, DbKind::Bank));
    QCOMPARE(ctx->CurLevel, 3);

    auto td = context(ProgramKind::Testdesk, msgs);
    td->DB_BTZ().setDatabaseName(file("good.fdb"));
    QVERIFY(ConnectDB(*td, DbKind::Bank));
    QCOMPARE(td->CurLevel, 0);
}

void TestConnectDb::loginRefusedByTheServer_data() {
    QTest::addColumn<ProgramKind>("program");
    QTest::newRow("testdesk") << ProgramKind::Testdesk;
    QTest::newRow("studydesk") << ProgramKind::Studydesk;
}

// Runs only when a test server is configured; otherwise the test is skipped.
void TestConnectDb::loginRefusedByTheServer() {
    QFETCH(ProgramKind, program);
    const TestServer server = TestServer::fromEnvironment();
    if (!server.available())
        QSKIP("No Firebird server configured (ZELV_TEST_SERVER); .ci/run starts one");
    // The wrong password is in the environment only while the context is built, so it must be read
    // at that point. Unsetting it right away keeps it out of later tests.
    qputenv("ZELV_DB_PASSWORD", "wrong-password");
    RecordingMessages msgs;
    auto ctx = context(program, msgs);
    qunsetenv("ZELV_DB_PASSWORD");
    // The file name plays no part here: the expected message is the login refusal.
    ctx->DB_BTZ().setDatabaseName(server.connectionString("any.fdb"));
    QVERIFY(!ConnectDB(*ctx, DbKind::Bank));
    QCOMPARE(msgs.shown.size(), 1);
    QCOMPARE(msgs.last().caption, QString("Внимание!"));
    // A login refusal gets the "Внимание!" caption and the information icon, not the server-error
    // caption.
    QCOMPARE(msgs.last().text, "Неверное имя пользователя или пароль." + kCrLf +
                                   "Не зарегистрирован пользователь \"ZELV\"." + kCrLf + "Обратитесь к Администратору БД.");
    QCOMPARE(msgs.last().icon, Icon::Information);
    QVERIFY(!ctx->DB_BTZ().isOpen());
}

// Shows that ensureConnected trusts a connection that is already open, while ConnectDB always
// checks again.
void TestConnectDb::anOpenConnectionIsNotCheckedAgain() {
    auto bank = m_dbs.createBank("changing.fdb");
    // The connection that created the file is closed, so that ctx opens the file itself.
    bank->close();
    RecordingMessages msgs;
    auto ctx = context(ProgramKind::Testdesk, msgs);
    ctx->DB_BTZ().setDatabaseName(file("changing.fdb"));
    QVERIFY(ensureConnected(*ctx, DbKind::Bank));

    // The database changes under the open connection: the rule makes no new check.
    db::Connection other(TestDatabases::params(file("changing.fdb")));
    // A second connection sets the version to 1.0 and commits while ctx is still open.
    db::exec(other.defaultTransaction(), "update SYS set Content='1.0' where Param='VersionDB'");
    other.defaultTransaction().commit();
    // The connection is already open, so ensureConnected returns true without reading SYS, and no
    // message appears.
    QVERIFY(ensureConnected(*ctx, DbKind::Bank));
    QVERIFY(msgs.shown.isEmpty());

    // ConnectDB itself always reopens and checks.
    QVERIFY(!ConnectDB(*ctx, DbKind::Bank));
    QCOMPARE(msgs.shown.size(), 1);
    QVERIFY(msgs.last().text.startsWith("Версия базы данных тестовых заданий = 1.0"));
}

// After a failed check the name is kept and the connection stays closed, so each ensureConnected
// call checks again and reports again. Once the name points to a good bank, the call succeeds
// silently.
void TestConnectDb::aFailedCheckKeepsTheNameAndTriesItAgain() {
    RecordingMessages msgs;
    auto ctx = context(ProgramKind::Testdesk, msgs);
    ctx->DB_BTZ().setDatabaseName(file("prot.fdb"));
    QVERIFY(!ensureConnected(*ctx, DbKind::Bank));
    QVERIFY(!ensureConnected(*ctx, DbKind::Bank));
    QCOMPARE(msgs.shown.size(), 2); // checked again, reported again
    ctx->DB_BTZ().setDatabaseName(file("good.fdb"));
    QVERIFY(ensureConnected(*ctx, DbKind::Bank));
    // The count stays at 2: a successful connection adds no message.
    QCOMPARE(msgs.shown.size(), 2);
}

// Checks the default database, library and picture-cache paths that AppContext derives from the
// start folder.
void TestConnectDb::defaultsFollowTheWorkingDirectory() {
    RecordingMessages msgs;
    const QString start = m_dbs.path("station");
    // A null temp folder makes the picture cache fall back to the user's own temp folder.
    AppContext td(ProgramKind::Testdesk, start, QString(), m_dbs.path("x.INI"), &msgs);
    QCOMPARE(td.DB_BTZ().databaseName(), start + "/Base/ZELV_BTZ.demo");
    QCOMPARE(td.DB_Person().databaseName(), start + "/Base/ZELV_Person.demo");
    QCOMPARE(td.DB_Prot().databaseName(), start + "/Base/ZELV_Prot.demo");
    QCOMPARE(td.LibIndexFile, start + "/LIB/Index.htm");
    QCOMPARE(td.LibDir, start + "/LIB");
    QVERIFY(td.PictureFile.isEmpty() && td.PictureDir.isEmpty());
    // Without TMP the cache is the user's own, not one folder for every user of the machine.
    QCOMPARE(td.pictureCacheDir(), AppContext::userTempDir() + "/Pict");
    QVERIFY(td.pictureCacheDir().startsWith(QDir::homePath() + "/"));
    // With a temp folder given, the cache is placed there. Studydesk gets a bank path but no
    // personnel database name.
    AppContext sd(ProgramKind::Studydesk, start, "/var/tmp", m_dbs.path("x.INI"), &msgs);
    QCOMPARE(sd.DB_BTZ().databaseName(), start + "/Base/ZELV_BTZ.demo");
    QVERIFY(sd.DB_Person().databaseName().isEmpty());
    QCOMPARE(sd.pictureCacheDir(), QString("/var/tmp/Pict"));
    // No connection is open at start.
    QVERIFY(!td.DB_BTZ().isOpen() && !td.DB_Person().isOpen() && !td.DB_Prot().isOpen());
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestConnectDb)
#include "tst_connectdb.moc"

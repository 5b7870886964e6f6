// The Firebird layer against real database files (embedded engine) and, where a server is
// configured, against the server on loopback.
#include "Connection.h"
#include "Cp1251.h"
#include "DbError.h"
#include "NamedParams.h"
#include "ScriptRunner.h"
#include "Statement.h"
#include "TestDatabases.h"

#include <QDateTime>
#include <QFile>
#include <QtTest>

// The slots fall into three groups: text-only helpers, round trips on embedded database files, and
// how failures are classified and coded.
class TestDb : public QObject {
    Q_OBJECT
private slots:
    void namedParametersBecomeMarkersOutsideQuotesAndComments_data();
    void namedParametersBecomeMarkersOutsideQuotesAndComments();
    void cp1251RoundTripsEveryCharacterOfTheCodePage();
    void scriptIsSplitOnSemicolonsOutsideQuotesAndComments();

    void valuesRoundTripThroughEveryColumnType();
    void repeatedAndOldNamesBindEveryUse();
    void apostrophesInBoundTextFindTheRowsThatHoldThem();
    void blobsKeepEveryByteAndEveryLetter();
    void generatorsAdvanceAndCanBeRead();
    void transactionsCommitRollBackAndRetain();
    void writeConflictFailsAtOnceUnderNowait();
    void rowsAffectedCountsChangedRows();

    void emptyDatabaseNameIsAClientError();
    void missingFileIsAServerIoError();
    void missingTableAndUnknownParameterAreReported();
    void noPermissionCarriesItsServerCode();
    void serverRefusesAWrongPasswordWithItsCode();
    void serverConnectionReadsAndWritesCyrillic();

private:
    TestDatabases m_dbs;
};

// Each row gives the SQL, the expected SQL with ? markers, and the names in the order they appear.
// Names are upper-cased, and a name is listed again at every use.
void TestDb::namedParametersBecomeMarkersOutsideQuotesAndComments_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("names");
    // ":bB" is listed as "BB", and the blank after "=" is kept.
    QTest::newRow("plain") << "select * from T where A=:A and B= :bB" << "select * from T where A=? and B= ?"
                           << QStringList{"A", "BB"};
    // ":a" becomes a third entry "A", so binding one name has to fill every marker that carries
    // it.
    QTest::newRow("repeated") << "update T set A=:A where A=:OLD_A or :a is null"
                              << "update T set A=? where A=? or ? is null" << QStringList{"A", "OLD_A", "A"};
    QTest::newRow("quoted") << "select ':x', \":y\" from T where c=:Z" << "select ':x', \":y\" from T where c=?"
                            << QStringList{"Z"};
    // The doubled quote does not end the literal, so ":x" after it is still text.
    QTest::newRow("doubled quote") << "select 'it''s :x' from T where c=:C" << "select 'it''s :x' from T where c=?"
                                   << QStringList{"C"};
    QTest::newRow("comments") << "select 1 -- :no\nfrom T /* :nor */ where a=:Yes"
                              << "select 1 -- :no\nfrom T /* :nor */ where a=?" << QStringList{"YES"};
    // A colon followed by a blank is not a parameter.
    QTest::newRow("no name after colon") << "select a from T where b = ': ' and c=:c1"
                                         << "select a from T where b = ': ' and c=?" << QStringList{"C1"};
}

void TestDb::namedParametersBecomeMarkersOutsideQuotesAndComments() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QStringList, names);
    const db::ParsedSql p = db::parseNamedParams(sql);
    QCOMPARE(p.sql, expected);
    QCOMPARE(p.names, names);
}

// Maps each byte 0 to 255 to Unicode and back, and the bytes must come out unchanged.
void TestDb::cp1251RoundTripsEveryCharacterOfTheCodePage() {
    // Every byte, the unassigned 0x98 included: a file read and written again keeps its bytes.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = cp1251::toUnicode(all);
    QCOMPARE(cp1251::fromUnicode(text), all);
    QCOMPARE(cp1251::toUnicode(QByteArray("\xC0\xE1\xE2\xA8\xB8\xB9")), QStringLiteral("АбвЁё№"));
    // Ж and € have bytes in the code page; ✓ has none and becomes '?', as the expected bytes show.
    QCOMPARE(cp1251::fromUnicode(QStringLiteral("Ж€✓")), QByteArray("\xC6\x88?"));
}

// The expected list shows what splitScript drops and keeps. SET statements, comments and empty
// statements are dropped. Semicolons inside quotes or comments do not split, the statements are
// trimmed, and the last statement is kept without a semicolon.
void TestDb::scriptIsSplitOnSemicolonsOutsideQuotesAndComments() {
    const QString script = QStringLiteral(
        "SET SQL DIALECT 3;\n/* header; with semicolon */\n"
        "CREATE TABLE A (X VARCHAR(10) DEFAULT ';');\n-- a comment; here\n"
        "INSERT INTO A VALUES ('a;b''c');\n\n;\n  COMMIT  ;\nSET NAMES WIN1251;\nCREATE GENERATOR G");
    QCOMPARE(db::splitScript(script),
             (QStringList{"CREATE TABLE A (X VARCHAR(10) DEFAULT ';')", "INSERT INTO A VALUES ('a;b''c')", "COMMIT",
                          "CREATE GENERATOR G"}));
}

void TestDb::valuesRoundTripThroughEveryColumnType() {
    auto conn = m_dbs.createWithScript(
        "types.fdb", "create table T (I integer, B bigint, S smallint, N numeric(10,2), D double precision, "
                     "F float, V varchar(100), C char(5), DT date, TM time, TS timestamp, BO boolean);");
    db::Transaction& tr = conn->defaultTransaction();
    const QDateTime ts(QDate(2026, 2, 28), QTime(13, 45, 30, 250));
    const QString cyr = QStringLiteral("Охрана труда: «щит» №5, Ёё");
    // Writing the value as -2147483647 - 1 keeps it an int. The literal 2147483648 alone does not
    // fit in an int and would get a wider type.
    db::exec(tr,
             "insert into T values (:I, :B, :S, :N, :D, :F, :V, :C, :DT, :TM, :TS, :BO)",
             {{"I", -2147483647 - 1},
              {"B", Q_INT64_C(9000000000)},
              {"S", 42},
              {"N", 12.34},
              {"D", 0.1},
              {"F", 2.5},
              {"V", cyr},
              {"C", QStringLiteral("Да")},
              {"DT", QDate(1858, 11, 17)},
              {"TM", QTime(23, 59, 59, 900)},
              {"TS", ts},
              {"BO", true}});
    // This second row binds only I, and binds it to NULL, so every column of the row is null.
    db::exec(tr, "insert into T (I) values (:I)", {{"I", QVariant()}});
    tr.commit();

    // "nulls last" puts the full row first and the all-null row last.
    const db::Rows rows = db::query(tr, "select * from T order by I nulls last");
    QCOMPARE(rows.size(), 2);
    const db::Row& r = rows.first();
    // Field lookup ignores case: "i" finds column I.
    QCOMPARE(r.value("i").toInt(), -2147483647 - 1);
    QCOMPARE(r.value("B").toLongLong(), Q_INT64_C(9000000000));
    QCOMPARE(r.value("S").toInt(), 42);
    // QCOMPARE compares doubles fuzzily, so the numeric and double values only need to match
    // closely. 2.5 is exact even in single-precision float.
    QCOMPARE(r.value("N").toDouble(), 12.34);
    QCOMPARE(r.value("D").toDouble(), 0.1);
    QCOMPARE(r.value("F").toDouble(), 2.5);
    QCOMPARE(r.text("V"), cyr);
    QCOMPARE(r.text("C"), QStringLiteral("Да")); // char padding is not part of the value
    QCOMPARE(r.value("DT").toDate(), QDate(1858, 11, 17));
    QCOMPARE(r.value("TM").toTime(), QTime(23, 59, 59, 900));
    QCOMPARE(r.value("TS").toDateTime(), ts);
    QCOMPARE(r.value("BO").toBool(), true);
    const db::Row& nulls = rows.last();
    // Takes a sample of the columns of the null row, of different types.
    for (const char* f : {"I", "V", "DT", "TS", "N"})
        QVERIFY2(nulls.isNull(f), f);
    // Asking for an unknown field throws db::Error; it does not return an empty value.
    QVERIFY_THROWS_EXCEPTION(db::Error, r.value("NoSuchField"));

    // Text bound where the column is numeric is converted by the server.
    QCOMPARE(db::scalar(tr, "select count(*) from T where I = :I", {{"I", "-2147483648"}}).toInt(), 1);
}

// Shows that binding ignores case, and that one bind fills every use of a repeated name.
void TestDb::repeatedAndOldNamesBindEveryUse() {
    auto conn = m_dbs.createWithScript("params.fdb", "create table T (K integer, L integer, NAME varchar(20));"
                                                     "insert into T values (1, 0, 'a');"
                                                     "insert into T values (2, 0, 'b');");
    db::Transaction& tr = conn->defaultTransaction();
    db::Statement up(tr, "update T set K=:K, NAME=:NAME where K=:OLD_K and L=:L and (:NAME <> NAME)");
    // NAME appears twice because the statement uses it twice.
    QCOMPARE(up.paramNames(), (QStringList{"K", "NAME", "OLD_K", "L", "NAME"}));
    up.bind("K", 10);
    // "old_k" and "Name" find OLD_K and NAME. The single NAME bind fills both markers.
    up.bind("old_k", 1);
    up.bind("L", 0);
    up.bind("Name", QStringLiteral("новое"));
    up.execute();
    // Only the row with K=1 matches OLD_K=1, L=0 and a different name.
    QCOMPARE(up.rowsAffected(), 1);
    // Binding a name the statement does not contain throws.
    QVERIFY_THROWS_EXCEPTION(db::Error, up.bind("Missing", 1));
    const db::Rows rows = db::query(tr, "select K, NAME from T order by K");
    // After the update, sorting by K gives 2 and then 10.
    QCOMPARE(rows.at(0).integer("K"), 2);
    QCOMPARE(rows.at(1).integer("K"), 10);
    QCOMPARE(rows.at(1).text("NAME"), QStringLiteral("новое"));
}

void TestDb::apostrophesInBoundTextFindTheRowsThatHoldThem() {
    auto conn = m_dbs.createWithScript("quotes.fdb", "create table T (NAME varchar(50));"
                                                     "insert into T values ('ООО ''Рога''');"
                                                     "insert into T values ('другое');");
    db::Transaction& tr = conn->defaultTransaction();
    const QString sql = "select NAME from T where NAME containing :Text";
    // Text bound with apostrophes matches the stored apostrophes literally.
    QCOMPARE(db::query(tr, sql, {{"Text", "'Рога'"}}).size(), 1);
    // Bound as a value, text that would alter an inlined query matches nothing.
    QCOMPARE(db::query(tr, sql, {{"Text", "' or 1=1 --"}}).size(), 0);
    QCOMPARE(db::query(tr, sql, {{"Text", "рога"}}).size(), 1); // CONTAINING ignores letter case
}

void TestDb::blobsKeepEveryByteAndEveryLetter() {
    auto conn = m_dbs.createWithScript("blobs.fdb", "create table T (K integer, BIN blob sub_type 0, "
                                                    "TXT blob sub_type text);");
    db::Transaction& tr = conn->defaultTransaction();
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i) // more than one segment
        bytes.append(char((i * 7 + 3) % 256));
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("Строка %1; ").arg(i);
    db::exec(tr, "insert into T values (1, :BIN, :TXT)", {{"BIN", bytes}, {"TXT", text}});
    // The empty byte array reads back equal to an empty QByteArray; the null text stays NULL.
    db::exec(tr, "insert into T values (2, :BIN, :TXT)", {{"BIN", QByteArray()}, {"TXT", QVariant()}});
    tr.commit();
    const db::Rows rows = db::query(tr, "select * from T order by K");
    QCOMPARE(rows.at(0).value("BIN").toByteArray(), bytes);
    QCOMPARE(rows.at(0).text("TXT"), text);
    QCOMPARE(rows.at(1).value("BIN").toByteArray(), QByteArray());
    QVERIFY(rows.at(1).isNull("TXT"));
}

void TestDb::generatorsAdvanceAndCanBeRead() {
    auto conn = m_dbs.createBank("gen.fdb");
    // The first genId returns 1 and the next returns 2. A step of 0 reads the value without
    // advancing it.
    QCOMPARE(conn->genId("GN_TEMACODE"), 1);
    QCOMPARE(conn->genId("GN_TEMACODE"), 2);
    QCOMPARE(conn->genId("GN_TEMACODE", 0), 2);
    // After SET GENERATOR to 41, GEN_ID with step 0 reads 41, and the next genId returns 42.
    db::exec(conn->defaultTransaction(), "SET GENERATOR GN_DOCCODE TO 41");
    QCOMPARE(db::scalar(conn->defaultTransaction(), "Select GEN_ID(GN_DOCCODE,0) as gen from RDB$DATABASE").toInt(),
             41);
    QCOMPARE(conn->genId("GN_DOCCODE"), 42);
    // A generator name is an identifier, never a place for SQL.
    QVERIFY_THROWS_EXCEPTION(db::Error, conn->genId("GN_DOCCODE, 1) from rdb$database; --"));
}

void TestDb::transactionsCommitRollBackAndRetain() {
    auto conn = m_dbs.createWithScript("tr.fdb", "create table T (K integer);");
    // A second connection sees only what tr has committed.
    db::Connection other(TestDatabases::params(m_dbs.path("tr.fdb")));
    other.open();
    // Committing after each read ends the reading transaction, so the next count starts a fresh
    // one.
    auto count = [&] {
        const int n = db::scalar(other.defaultTransaction(), "select count(*) from T").toInt();
        other.defaultTransaction().commit();
        return n;
    };
    db::Transaction tr(*conn, db::TransactionParams::readCommitted());
    db::exec(tr, "insert into T values (1)");
    QVERIFY(tr.isActive());
    QCOMPARE(count(), 0);
    // commitRetaining makes row 1 visible and keeps tr active.
    tr.commitRetaining();
    QVERIFY(tr.isActive());
    QCOMPARE(count(), 1);
    db::exec(tr, "insert into T values (2)");
    // rollbackRetaining discards row 2 but keeps tr active.
    tr.rollbackRetaining();
    QVERIFY(tr.isActive());
    QCOMPARE(count(), 1);
    db::exec(tr, "insert into T values (3)");
    // rollback ends tr and row 3 is gone, so the count stays at 1.
    tr.rollback();
    QVERIFY(!tr.isActive());
    QCOMPARE(count(), 1);
    // exec on the ended transaction still works and the commit makes row 4 visible, so the count
    // becomes 2.
    db::exec(tr, "insert into T values (4)");
    tr.commit();
    QCOMPARE(count(), 2);

    // A read-only transaction refuses the insert.
    db::Transaction ro(*conn, db::TransactionParams::readOnlyCommitted());
    QVERIFY_THROWS_EXCEPTION(db::Error, db::exec(ro, "insert into T values (5)"));
    // "serializable" is a name that start() rejects with db::Error.
    QVERIFY_THROWS_EXCEPTION(db::Error, db::Transaction(*conn, {{"serializable"}}).start());
}

void TestDb::writeConflictFailsAtOnceUnderNowait() {
    auto conn = m_dbs.createWithScript("lock.fdb", "create table T (K integer, V integer); insert into T values (1, 0);");
    db::Connection second(TestDatabases::params(m_dbs.path("lock.fdb")));
    second.open();
    // The update on the first connection is not committed, so it holds the row.
    db::exec(conn->defaultTransaction(), "update T set V=1 where K=1");
    QElapsedTimer timer;
    timer.start();
    try {
        // The second writer must be refused at once instead of waiting; the timer allows up to 5
        // seconds.
        db::exec(second.defaultTransaction(), "update T set V=2 where K=1");
        QFAIL("the second writer was not refused");
    } catch (const db::Error& e) {
        QVERIFY(!e.isClientError());
        // Either conflict code is accepted.
        QVERIFY2(e.hasCode(db::codes::LockConflict) || e.hasCode(db::codes::UpdateConflict),
                 qPrintable(e.message()));
    }
    QVERIFY(timer.elapsed() < 5000);
}

void TestDb::rowsAffectedCountsChangedRows() {
    auto conn = m_dbs.createWithScript("cnt.fdb", "create table T (K integer);"
                                                  "insert into T values (1); insert into T values (2);"
                                                  "insert into T values (3);");
    db::Transaction& tr = conn->defaultTransaction();
    // K >= 2 removes rows 2 and 3, so 2 rows are affected. The update touches the one row left,
    // and the last delete matches nothing.
    QCOMPARE(db::exec(tr, "delete from T where K >= :K", {{"K", 2}}), 2);
    QCOMPARE(db::exec(tr, "update T set K = K + 1"), 1);
    QCOMPARE(db::exec(tr, "delete from T where K = 99"), 0);
}

void TestDb::emptyDatabaseNameIsAClientError() {
    // A null name and a name of blanks alike must fail on the client, with code 0.
    for (const QString& name : {QString(), QStringLiteral("   ")}) {
        db::Connection conn(TestDatabases::params(name));
        try {
            conn.open();
            QFAIL("an empty name was accepted");
        } catch (const db::Error& e) {
            QVERIFY(e.isClientError());
            QCOMPARE(e.code(), 0);
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY(!conn.isOpen());
    }
}

void TestDb::missingFileIsAServerIoError() {
    // The directory does not exist. The failure must come from the server with the IO code and
    // name the path.
    db::Connection conn(TestDatabases::params(m_dbs.path("no/such/dir/bank.fdb")));
    try {
        conn.open();
        QFAIL("a missing file was opened");
    } catch (const db::Error& e) {
        QVERIFY(!e.isClientError());
        QVERIFY2(e.hasCode(db::codes::IoError), qPrintable(e.message()));
        QVERIFY2(e.message().contains("no/such/dir/bank.fdb"), qPrintable(e.message()));
    }
    QVERIFY(!conn.isOpen());
}

void TestDb::missingTableAndUnknownParameterAreReported() {
    auto conn = m_dbs.createWithScript("errs.fdb", "create table T (K integer);");
    db::Transaction& tr = conn->defaultTransaction();
    try {
        // The unquoted "Sys" resolves to SYS, so the message is searched without regard to case.
        db::query(tr, "select * from Sys where Param= 'VersionDB'");
        QFAIL("a missing table was read");
    } catch (const db::Error& e) {
        QVERIFY(!e.isClientError());
        QVERIFY(e.code() != 0);
        QVERIFY2(e.message().contains("SYS", Qt::CaseInsensitive), qPrintable(e.message()));
    }
    // A failing script statement rolls back and names itself.
    try {
        // The first statement commits and the second fails. The error quotes the statement that
        // failed.
        db::runScript(*conn, "insert into T values (1); insert into NOPE values (2);");
        QFAIL("the script did not fail");
    } catch (const db::Error& e) {
        QVERIFY(e.message().contains("insert into NOPE values (2)"));
    }
    QCOMPARE(db::scalar(tr, "select count(*) from T").toInt(), 1); // the statement before it was committed
}

void TestDb::noPermissionCarriesItsServerCode() {
    // The embedded engine trusts the user name but still applies SQL rights: a table created by its
    // owner is closed to another user until granted.
    auto owner = m_dbs.createWithScript("perm.fdb", "create table SYS (PARAM varchar(20), CONTENT varchar(20));",
                                        "OWNER1");
    owner->close();
    // STRANGER is accepted as a user name but has no grant on SYS.
    db::Connection conn(TestDatabases::params(m_dbs.path("perm.fdb"), "STRANGER"));
    conn.open();
    try {
        db::query(conn.defaultTransaction(), "select * from Sys");
        QFAIL("no permission was reported");
    } catch (const db::Error& e) {
        QCOMPARE(e.code(), db::codes::NoPermission);
    }
}

void TestDb::serverRefusesAWrongPasswordWithItsCode() {
    const TestServer server = TestServer::fromEnvironment();
    if (!server.available())
        QSKIP("No Firebird server configured (ZELV_TEST_SERVER); .ci/run starts one");
    // The refusal is about the login, so the file name plays no part.
    db::ConnectParams p = TestDatabases::params(server.connectionString("nowhere.fdb"));
    p.password = "not-the-password";
    db::Connection conn(p);
    try {
        conn.open();
        QFAIL("the server accepted a wrong password");
    } catch (const db::Error& e) {
        QVERIFY(!e.isClientError());
        QCOMPARE(e.code(), db::codes::LoginRefused);
    }
}

void TestDb::serverConnectionReadsAndWritesCyrillic() {
    const TestServer server = TestServer::fromEnvironment();
    if (!server.available())
        QSKIP("No Firebird server configured (ZELV_TEST_SERVER); .ci/run starts one");
    // Adding the process id to the file name keeps parallel runs against one server from clashing.
    const QString file = QStringLiteral("tst_db_%1.fdb").arg(QCoreApplication::applicationPid());
    db::Connection conn(TestDatabases::params(server.connectionString(file)));
    // create makes the database on the server and opens it.
    conn.create();
    db::runScript(conn, "create table T (NAME varchar(50));");
    db::exec(conn.defaultTransaction(), "insert into T values (:N)", {{"N", QStringLiteral("Проверка знаний")}});
    conn.defaultTransaction().commit();
    QCOMPARE(db::scalar(conn.defaultTransaction(), "select NAME from T").toString(), QStringLiteral("Проверка знаний"));
    // drop deletes the database and leaves the connection closed.
    conn.drop();
    QVERIFY(!conn.isOpen());
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestDb)
#include "tst_db.moc"

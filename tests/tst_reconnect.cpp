// Connections to a server that goes away: a restarted server is reached again by the next action
// without restarting the program, a frozen one gives up after the connect time-out, and each
// failure says in Russian what happened. The server is the test's own, on a port of its own.
#include "AppContext.h"
#include "ConnectDB.h"
#include "DbError.h"
#include "ErrorText.h"
#include "PrivateServer.h"
#include "RecordingMessages.h"
#include "Statement.h"
#include "TestDatabases.h"

#include <QElapsedTimer>
#include <QtTest>

class TestReconnect : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aLostConnectionIsClosedAndTheNextActionReconnects();
    void aStoppedServerIsReportedAsUnreachable();
    void connectingToAFrozenServerGivesUpAfterTheTimeOut();

private:
    std::unique_ptr<AppContext> context(RecordingMessages& msgs);
    // What a main-window action does: the lazy-connection rule, then a read.
    int countTopics(AppContext& ctx);

    TestDatabases m_dbs;
    std::unique_ptr<PrivateServer> m_server;
    QString m_bank;
};

void TestReconnect::initTestCase() {
    const QString why = PrivateServer::unavailableReason();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    m_server = std::make_unique<PrivateServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    // The bank is made locally, then copied into the server's folder for the server alone.
    m_dbs.createBank(QStringLiteral("bank.fdb"))->close();
    QVERIFY(QFile::copy(m_dbs.path(QStringLiteral("bank.fdb")), m_server->dataDir() + QStringLiteral("/bank.fdb")));
    m_bank = m_server->connectionString(QStringLiteral("bank.fdb"));
}

void TestReconnect::cleanupTestCase() { m_server.reset(); }

std::unique_ptr<AppContext> TestReconnect::context(RecordingMessages& msgs) {
    auto ctx = std::make_unique<AppContext>(ProgramKind::Testdesk, m_dbs.dir(), m_dbs.dir(), m_dbs.path("none.INI"),
                                            &msgs);
    ctx->DB_BTZ().setDatabaseName(m_bank);
    return ctx;
}

int TestReconnect::countTopics(AppContext& ctx) {
    if (!ensureConnected(ctx, DbKind::Bank))
        return -1;
    db::Transaction& tr = ctx.DB_BTZ().defaultTransaction();
    const int n = db::scalar(tr, "select count(*) from TEMA").toInt();
    tr.commit();
    return n;
}

void TestReconnect::aLostConnectionIsClosedAndTheNextActionReconnects() {
    RecordingMessages msgs;
    auto ctx = context(msgs);
    QCOMPARE(countTopics(*ctx), 0);
    QVERIFY(ctx->DB_BTZ().isOpen());

    QString error;
    m_server->kill();
    QVERIFY2(m_server->start(&error), qPrintable(error));

    // Work done through the dead attachment fails with a clear reason and closes the connection ...
    db::Transaction& tr = ctx->DB_BTZ().defaultTransaction();
    try {
        db::scalar(tr, "select count(*) from TEMA");
        QFAIL("a read through a connection to a restarted server went through");
    } catch (const db::Error& e) {
        QVERIFY2(e.isConnectionLost(), qPrintable(e.message()));
        QVERIFY2(errortext::describe(e).startsWith("Связь с базой данных потеряна."), qPrintable(e.message()));
    }
    QVERIFY(!ctx->DB_BTZ().isOpen());
    QVERIFY(!tr.isActive());

    // ... and the same action again attaches afresh through the usual check, without a message.
    QCOMPARE(countTopics(*ctx), 0);
    QVERIFY(ctx->DB_BTZ().isOpen());
    QVERIFY(msgs.shown.isEmpty());

    // A restart the program has not noticed yet is found by the action itself.
    m_server->kill();
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QCOMPARE(countTopics(*ctx), 0);
    QVERIFY(msgs.shown.isEmpty());
}

void TestReconnect::aStoppedServerIsReportedAsUnreachable() {
    RecordingMessages msgs;
    auto ctx = context(msgs);
    m_server->kill();
    QCOMPARE(countTopics(*ctx), -1);
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QCOMPARE(msgs.shown.size(), 1);
    QCOMPARE(msgs.last().caption, QString("Ошибка сервера"));
    const QStringList lines = msgs.last().text.split("\r\n");
    QCOMPARE(lines.value(0), QString("Сервер базы данных недоступен."));
    QCOMPARE(lines.value(1), QString("В результате попытки подключения к серверу"));
    QVERIFY2(lines.size() > 3, qPrintable(msgs.last().text)); // the server's own text follows
    // Once the server is back the same action works.
    QCOMPARE(countTopics(*ctx), 0);
    QCOMPARE(msgs.shown.size(), 1);
}

void TestReconnect::connectingToAFrozenServerGivesUpAfterTheTimeOut() {
    qputenv("ZELV_CONNECT_TIMEOUT", "2");
    RecordingMessages msgs;
    auto ctx = context(msgs);
    qunsetenv("ZELV_CONNECT_TIMEOUT");
    QCOMPARE(ctx->DB_BTZ().params().connectTimeout, 2);

    m_server->freeze();
    QElapsedTimer clock;
    clock.start();
    const int result = countTopics(*ctx);
    const qint64 waited = clock.elapsed();
    m_server->thaw();

    QCOMPARE(result, -1);
    QVERIFY2(waited >= 1500 && waited < 15000, qPrintable(QString::number(waited)));
    QCOMPARE(msgs.shown.size(), 1);
    QVERIFY2(msgs.last().text.startsWith("Сервер базы данных недоступен.\r\n"), qPrintable(msgs.last().text));
    QVERIFY(!ctx->DB_BTZ().isOpen());
    // The server answers again: so does the program.
    QCOMPARE(countTopics(*ctx), 0);
}

QTEST_GUILESS_MAIN(TestReconnect)
#include "tst_reconnect.moc"

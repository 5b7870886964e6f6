/*
 * Creates and opens test databases as the programs' user. params fills the connection settings
 * from the loaded Settings, create builds a file from a schema script, and createBank can add the
 * three SYS rows. The engine is configured by a static initializer before main and again in each
 * fixture's constructor. Files live in the fixture's temporary folder, which is removed with it.
 */
#include "TestDatabases.h"

#include "Engine.h"
#include "ScriptRunner.h"
#include "Settings.h"
#include "Statement.h"

#include <QDir>

namespace {
// The tests open their files through the engine as the programs do: shared between processes, in
// lock and configuration folders of the user running them. This runs before main, ahead of any
// call into the client library.
const bool g_engineReady = [] {
    db::configureEngine();
    return true;
}();
} // namespace

TestDatabases::TestDatabases() {
    Q_UNUSED(g_engineReady);
    // Configures the engine again for each fixture, on top of the call made before main.
    db::configureEngine();
    m_dir.setAutoRemove(true);
}

QString TestDatabases::path(const QString& fileName) const { return QDir(m_dir.path()).filePath(fileName); }

// An empty user falls back to the settings' user. The password always comes from the settings,
// whatever user is given.
db::ConnectParams TestDatabases::params(const QString& database, const QString& user) {
    const Settings s = Settings::load(nullptr);
    db::ConnectParams p;
    p.database = database;
    p.user = user.isEmpty() ? s.dbUser : user;
    p.password = s.dbPassword;
    p.connectTimeout = s.connectTimeout;
    return p;
}

std::unique_ptr<db::Connection> TestDatabases::create(const QString& fileName, const QString& scriptFile) {
    auto conn = std::make_unique<db::Connection>(params(path(fileName)));
    db::createDatabaseFromScript(*conn, scriptFile);
    return conn;
}

// The SYS rows are inserted on the new connection's default transaction and committed together.
// With sys false the bank holds only its schema.
std::unique_ptr<db::Connection> TestDatabases::createBank(const QString& fileName, bool sys, int curLevel) {
    auto conn = create(fileName, Settings::load(nullptr).bankSchemaScript);
    if (sys) {
        db::Transaction& tr = conn->defaultTransaction();
        const QString ins = QStringLiteral("insert into SYS (Param, Content) values (:Param, :Content)");
        db::exec(tr, ins, {{"Param", "VersionDB"}, {"Content", "2.2_DEMO"}});
        db::exec(tr, ins, {{"Param", "DBType"}, {"Content", "BTZ"}});
        db::exec(tr, ins, {{"Param", "CurLevel"}, {"Content", QString::number(curLevel)}});
        tr.commit();
    }
    return conn;
}

std::unique_ptr<db::Connection> TestDatabases::createPerson(const QString& fileName) {
    return create(fileName, Settings::load(nullptr).personSchemaScript);
}

std::unique_ptr<db::Connection> TestDatabases::createProt(const QString& fileName) {
    return create(fileName, Settings::load(nullptr).protSchemaScript);
}

// Unlike create, this creates an empty file first and then runs the given script over it, as the
// given user, or as the settings' user when none is given.
std::unique_ptr<db::Connection> TestDatabases::createWithScript(const QString& fileName, const QString& script,
                                                                const QString& user) {
    auto conn = std::make_unique<db::Connection>(params(path(fileName), user));
    conn->create();
    db::runScript(*conn, script);
    return conn;
}

// With both variables unset the host is empty, which available() reports as no server.
TestServer TestServer::fromEnvironment() {
    return {qEnvironmentVariable("ZELV_TEST_SERVER"), qEnvironmentVariable("ZELV_TEST_SERVER_DIR")};
}

#pragma once
#include "Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// Fresh database files for a test: created from the project's schema scripts through the embedded
// engine in a temporary folder that disappears with the fixture.
class TestDatabases {
public:
    TestDatabases();
    QString dir() const { return m_dir.path(); }
    QString path(const QString& fileName) const;

    // Creates `fileName` from a schema script and returns an attached connection as the programs'
    // user. With `sys` the bank gets its SYS rows (VersionDB 2.2_DEMO, DBType BTZ, CurLevel).
    std::unique_ptr<db::Connection> createBank(const QString& fileName, bool sys = true, int curLevel = 0);
    std::unique_ptr<db::Connection> createPerson(const QString& fileName);
    std::unique_ptr<db::Connection> createProt(const QString& fileName);
    // A database with a single free-form script, e.g. one without SYS.
    std::unique_ptr<db::Connection> createWithScript(const QString& fileName, const QString& script,
                                                     const QString& user = QString());

    static db::ConnectParams params(const QString& database, const QString& user = QString());

private:
    std::unique_ptr<db::Connection> create(const QString& fileName, const QString& scriptFile);
    QTemporaryDir m_dir;
};

// The Firebird server that CI starts on loopback, when one is configured (ZELV_TEST_SERVER=host,
// with ZELV_TEST_SERVER_DIR the folder the server may create its files in).
struct TestServer {
    QString host;
    QString dir;
    static TestServer fromEnvironment();
    bool available() const { return !host.isEmpty(); }
    QString connectionString(const QString& fileName) const { return host + u':' + dir + u'/' + fileName; }
};

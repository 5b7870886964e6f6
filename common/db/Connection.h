#pragma once
#include "Transaction.h"

#include <QSet>
#include <QString>
#include <memory>

namespace db {

// Where and as whom a connection attaches. `database` is a Firebird connection string: a local path
// (opened by the embedded engine), `host:path`, `host:alias` or `\\host\path`.
struct ConnectParams {
    QString database;
    QString user;
    QString password;
    QString charset = QStringLiteral("WIN1251");
    QString role;
};

// One database attachment with its default transaction (read_committed, rec_version, nowait).
class Connection {
public:
    Connection();
    explicit Connection(ConnectParams params);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectParams& params() const { return m_params; }
    void setParams(const ConnectParams& params) { m_params = params; }
    QString databaseName() const { return m_params.database; }
    void setDatabaseName(const QString& name) { m_params.database = name; }

    // Attach to the named database. An empty name is refused by this layer as a client error.
    void open();
    // Roll back what is pending and detach; never throws.
    void close() noexcept;
    bool isOpen() const { return m_handle != 0; }

    // Create the named database file (default character set WIN1251, dialect 3) and stay attached.
    void create(int pageSize = 8192);
    // Remove the attached database file; the connection is closed afterwards.
    void drop();

    Transaction& defaultTransaction() { return *m_default; }

    // GEN_ID(generator, step) in the default transaction; the name must be a plain identifier.
    qint64 genId(const QString& generator, int step = 1);

    unsigned int* handlePtr() { return &m_handle; }

private:
    friend class Transaction;
    QSet<Transaction*> m_transactions;
    QByteArray buildDpb(bool forCreate, int pageSize) const;

    ConnectParams m_params;
    unsigned int m_handle = 0;
    std::unique_ptr<Transaction> m_default;
};

} // namespace db

#pragma once
#include "Transaction.h"

#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace db {

// Where and as whom a connection attaches. `database` is a Firebird connection string: a local path
// (opened by the embedded engine), `host:path`, `host:alias` or `\\host\path`.
struct ConnectParams {
    QString database;
    QString user;
    QString password;
    QString charset = QStringLiteral("WIN1251");
    QString role;
    // Seconds to wait for a server to answer an attach; 0 waits as long as the network does.
    int connectTimeout = 0;
    // Switches the database's forced (synchronous) writes on or off when attaching or creating; the
    // owner's choice is kept in the file. Unset leaves the file's setting alone.
    std::optional<bool> forcedWrites;
    // Page buffers of this attachment; 0 leaves the engine's default.
    int pageBuffers = 0;
};

// One database attachment with its default transaction (read_committed, rec_version, nowait).
// File names go to the client in UTF-8, so a folder of any name works; the data stays WIN1251.
// A call that fails because the connection itself is gone (server restarted, network dropped)
// closes the connection before the error is thrown: the next use attaches afresh.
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
    // Asks the server whether the open attachment still answers; a dead one is closed. False when
    // the connection is closed or was found dead.
    bool ping();
    // Counts the attachments made through this object: a statement prepared under an earlier one
    // knows that its handle is gone.
    quint64 generation() const { return m_generation; }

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
    quint64 m_generation = 0;
    std::unique_ptr<Transaction> m_default;
};

} // namespace db

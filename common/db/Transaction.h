#pragma once
#include <QSet>
#include <QStringList>

namespace db {

class Connection;
class Statement;

// Transaction parameters in the words of the Firebird parameter block: "read_committed",
// "rec_version", "no_rec_version", "nowait", "wait", "concurrency", "consistency", "read", "write".
struct TransactionParams {
    QStringList items;
    static TransactionParams readCommitted() {
        return {{QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")}};
    }
    static TransactionParams readOnlyCommitted() {
        return {{QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                 QStringLiteral("nowait")}};
    }
};

class Transaction {
public:
    explicit Transaction(Connection& connection, TransactionParams params = TransactionParams::readCommitted());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Connection& connection() { return m_connection; }
    const TransactionParams& params() const { return m_params; }
    void setParams(const TransactionParams& p) { m_params = p; }

    void start();
    bool isActive() const { return m_handle != 0; }
    void commit();
    void rollback();
    void commitRetaining();
    void rollbackRetaining();
    // Roll back if active, swallowing errors: for cleanup paths and a closing connection.
    void rollbackQuietly() noexcept;

    unsigned int* handlePtr() { return &m_handle; }

private:
    friend class Statement;
    void attach(Statement* s) { m_statements.insert(s); }
    void detach(Statement* s) { m_statements.remove(s); }
    void closeCursors() noexcept;

    Connection& m_connection;
    TransactionParams m_params;
    unsigned int m_handle = 0;
    QSet<Statement*> m_statements;
};

} // namespace db

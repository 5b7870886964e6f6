/*
 * Wraps a Firebird transaction handle for one Connection. The constructor registers the object
 * with the connection, and the destructor rolls back whatever is still open and then unregisters
 * it. start() builds the parameter block from the text items of TransactionParams, opens the
 * connection if needed and stores the new handle. A zero handle means inactive, so commit,
 * rollback and their retaining variants return at once when nothing is open. commit() and
 * rollback() close the cursors of attached statements before ending the transaction; the retaining
 * variants keep the handle and the cursors.
 */
#include "Transaction.h"

#include "Connection.h"
#include "FbStatus.h"
#include "Statement.h"

#include <QHash>

namespace db {

namespace {
// Returns the version byte followed by one byte per non-empty item. For example, readCommitted()
// gives four bytes: isc_tpb_version3, read_committed, rec_version and nowait. Items are trimmed
// and lower-cased, a repeated item is appended again, and an unknown word throws a client Error
// naming the item as written.
QByteArray buildTpb(const TransactionParams& p) {
    static const QHash<QString, char> items = {
        {QStringLiteral("read_committed"), isc_tpb_read_committed},
        {QStringLiteral("rec_version"), isc_tpb_rec_version},
        {QStringLiteral("no_rec_version"), isc_tpb_no_rec_version},
        {QStringLiteral("nowait"), isc_tpb_nowait},
        {QStringLiteral("wait"), isc_tpb_wait},
        {QStringLiteral("concurrency"), isc_tpb_concurrency},
        {QStringLiteral("consistency"), isc_tpb_consistency},
        {QStringLiteral("read"), isc_tpb_read},
        {QStringLiteral("write"), isc_tpb_write},
    };
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    for (const QString& item : p.items) {
        const QString key = item.trimmed().toLower();
        if (key.isEmpty())
            continue;
        if (!items.contains(key))
            throw Error::client(QStringLiteral("Неизвестный параметр транзакции: %1").arg(item));
        tpb.append(items.value(key));
    }
    return tpb;
}
} // namespace

Transaction::Transaction(Connection& connection, TransactionParams params)
    : m_connection(connection), m_params(std::move(params)) {
    m_connection.m_transactions.insert(this);
}

Transaction::~Transaction() {
    rollbackQuietly();
    m_connection.m_transactions.remove(this);
}

void Transaction::start() {
    if (isActive())
        return;
    if (!m_connection.isOpen())
        m_connection.open();
    const QByteArray tpb = buildTpb(m_params);
    ISC_STATUS_ARRAY status;
    isc_tr_handle h = 0;
    isc_start_transaction(status, &h, 1, m_connection.handlePtr(), unsigned(tpb.size()), tpb.constData());
    detail::check(status, m_connection);
    // The handle is stored only after detail::check returns, so isActive() stays false unless the
    // start has passed the check.
    m_handle = h;
}

void Transaction::closeCursors() noexcept {
    for (Statement* s : std::as_const(m_statements))
        s->closeCursor();
}

void Transaction::commit() {
    if (!isActive())
        return;
    // Each statement registered through attach() has its cursor closed before the handle ends,
    // since its cursor cannot outlive the transaction.
    closeCursors();
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &m_handle);
    detail::check(status, m_connection);
    m_handle = 0;
}

void Transaction::rollback() {
    if (!isActive())
        return;
    closeCursors();
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &m_handle);
    detail::check(status, m_connection);
    m_handle = 0;
}

void Transaction::commitRetaining() {
    if (!isActive())
        return;
    ISC_STATUS_ARRAY status;
    // Commits the work but keeps the handle and the open cursors, so isActive() stays true and
    // attached statements can go on fetching.
    isc_commit_retaining(status, &m_handle);
    detail::check(status, m_connection);
}

void Transaction::rollbackRetaining() {
    if (!isActive())
        return;
    ISC_STATUS_ARRAY status;
    isc_rollback_retaining(status, &m_handle);
    detail::check(status, m_connection);
}

void Transaction::rollbackQuietly() noexcept {
    if (!isActive())
        return;
    closeCursors();
    // The status is not checked on this path, so the call cannot throw from a destructor or a
    // cleanup path.
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &m_handle);
    m_handle = 0;
}

} // namespace db

/*
 * Wraps one Firebird attachment through the C API. It builds the parameter block from
 * ConnectParams, then attaches, creates or drops the database, and finally detaches. Transactions
 * register in m_transactions, and close rolls each of them back before detaching. m_generation
 * grows with each successful attach or create, so statements prepared earlier can tell that their
 * handles are gone. Generator values are drawn through the default transaction, and the generator
 * name is checked first because it is pasted into the SQL text.
 */
#include "Connection.h"

#include "FbStatus.h"
#include "Statement.h"

#include <QRegularExpression>

namespace db {

namespace {
// A string entry is the item, one length byte, then the bytes. The length is capped at 255 and the
// value is cut to match, so a 300-byte value is sent as its first 255 bytes.
void addString(QByteArray& dpb, char item, const QByteArray& value) {
    dpb.append(item);
    dpb.append(static_cast<char>(qMin<qsizetype>(value.size(), 255)));
    dpb.append(value.left(255));
}
void addInt(QByteArray& dpb, char item, int value) {
    dpb.append(item);
    // An integer entry is the item, a length of 4, and four bytes with the lowest first: 15 is
    // sent as 15, 0, 0, 0.
    dpb.append(char(4));
    for (int i = 0; i < 4; ++i)
        dpb.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}
} // namespace

// The default transaction exists from construction, before any attach, and lives exactly as long
// as the connection.
Connection::Connection() : m_default(std::make_unique<Transaction>(*this)) {}

// Delegating first builds the default transaction, and then the given parameters replace the
// default ones.
Connection::Connection(ConnectParams params) : Connection() { m_params = std::move(params); }

// Destruction detaches through close, which first rolls back every registered transaction.
Connection::~Connection() { close(); }

QByteArray Connection::buildDpb(bool forCreate, int pageSize) const {
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // The file name and the other texts of the block are UTF-8: the client takes them as they are
    // instead of converting from the system's character set, which fails for Cyrillic names.
    dpb.append(char(isc_dpb_utf8_filename));
    // The UTF-8 file name flag carries no value, so its length byte is zero.
    dpb.append(char(0));
    if (!m_params.user.isEmpty())
        addString(dpb, isc_dpb_user_name, m_params.user.toUtf8());
    if (!m_params.password.isEmpty())
        addString(dpb, isc_dpb_password, m_params.password.toUtf8());
    if (!m_params.charset.isEmpty())
        addString(dpb, isc_dpb_lc_ctype, m_params.charset.toLatin1());
    if (!m_params.role.isEmpty())
        addString(dpb, isc_dpb_sql_role_name, m_params.role.toUtf8());
    if (m_params.connectTimeout > 0)
        addInt(dpb, isc_dpb_connect_timeout, m_params.connectTimeout);
    // Only a set optional emits the item, as 1 or 0; an unset one sends nothing, so the file keeps
    // its own setting.
    if (m_params.forcedWrites)
        addInt(dpb, isc_dpb_force_write, *m_params.forcedWrites ? 1 : 0);
    if (m_params.pageBuffers > 0)
        addInt(dpb, isc_dpb_num_buffers, m_params.pageBuffers);
    // The character set, page size and dialect items are sent only when creating a database, never
    // on attach.
    if (forCreate) {
        addString(dpb, isc_dpb_set_db_charset, QByteArrayLiteral("WIN1251"));
        addInt(dpb, isc_dpb_page_size, pageSize);
        addInt(dpb, isc_dpb_sql_dialect, 3);
    }
    return dpb;
}

void Connection::open() {
    // Opening an open connection does nothing and leaves the generation unchanged.
    if (isOpen())
        return;
    if (m_params.database.trimmed().isEmpty())
        throw Error::client(QStringLiteral("Не указано имя базы данных"));
    const QByteArray name = m_params.database.toUtf8();
    const QByteArray dpb = buildDpb(false, 0);
    ISC_STATUS_ARRAY status;
    // The handle starts at 0, as the API requires for a new attachment. m_handle is set only after
    // check passes, so a failed attach leaves the connection closed and the generation unchanged.
    isc_db_handle h = 0;
    isc_attach_database(status, short(name.size()), name.constData(), &h, short(dpb.size()), dpb.constData());
    detail::check(status);
    m_handle = h;
    ++m_generation;
}

void Connection::create(int pageSize) {
    // Any current attachment is detached first, with its transactions rolled back, before the new
    // file is made.
    close();
    if (m_params.database.trimmed().isEmpty())
        throw Error::client(QStringLiteral("Не указано имя базы данных"));
    const QByteArray name = m_params.database.toUtf8();
    const QByteArray dpb = buildDpb(true, pageSize);
    ISC_STATUS_ARRAY status;
    isc_db_handle h = 0;
    isc_create_database(status, short(name.size()), name.constData(), &h, short(dpb.size()), dpb.constData(), 0);
    detail::check(status);
    m_handle = h;
    ++m_generation;
}

void Connection::drop() {
    // The drop works on an attachment, so a closed connection attaches first. Pending work of the
    // default transaction is then discarded.
    if (!isOpen())
        open();
    m_default->rollbackQuietly();
    ISC_STATUS_ARRAY status;
    isc_db_handle h = m_handle;
    isc_drop_database(status, &h);
    detail::check(status, *this);
    // The handle is cleared only after check has passed.
    m_handle = 0;
}

bool Connection::ping() {
    if (!isOpen())
        return false;
    ISC_STATUS_ARRAY status;
    // If the ping fails, close drops the handle, so the returned isOpen() is true only when the
    // server answered.
    fb_ping(status, &m_handle);
    if (detail::failed(status))
        close();
    return isOpen();
}

void Connection::close() noexcept {
    if (!isOpen())
        return;
    for (Transaction* t : std::as_const(m_transactions))
        t->rollbackQuietly();
    ISC_STATUS_ARRAY status;
    isc_db_handle h = m_handle;
    isc_detach_database(status, &h);
    // A detach refused because other transactions are still open is not worth a crash at close:
    // the handle is dropped either way and the server cleans up behind it.
    m_handle = 0;
}

qint64 Connection::genId(const QString& generator, int step) {
    // The name is put into the SQL text rather than bound. So only a plain identifier is admitted:
    // a letter or underscore, then letters, digits, underscores or $. "GEN_X" passes, while "a b"
    // is refused.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!ident.match(generator).hasMatch())
        throw Error::client(QStringLiteral("Недопустимое имя генератора: %1").arg(generator));
    // A step of 0 reads the generator's current value without changing it.
    const QVariant v = scalar(*m_default, QStringLiteral("select gen_id(%1, %2) as gen from rdb$database")
                                              .arg(generator)
                                              .arg(step));
    return v.toLongLong();
}

} // namespace db

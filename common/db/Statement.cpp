/*
 * Prepares, binds, runs and reads one DSQL statement through the client's XSQLDA descriptors, in
 * the Windows-1251 connection charset and dialect 3. execute() starts the transaction if needed
 * and prepares the statement once per attachment. It then fills the input descriptor from values
 * bound by name and either opens a cursor (selects) or runs the statement outright. next() and
 * fetchAll() read rows through readRow(), which turns each output buffer into a QVariant. Blobs
 * are written and read segment by segment inside the same transaction. query, exec and scalar wrap
 * the whole sequence for one call.
 */
#include "Statement.h"

#include "Connection.h"
#include "Cp1251.h"
#include "FbStatus.h"
#include "Transaction.h"

#include <QDateTime>
#include <cmath>
#include <cstring>
#include <vector>

namespace db {

namespace {

// Written as the subtype of text parameters bound to columns that are not text.
constexpr short kWin1251 = 52;
// Modified Julian day 0 (1858-11-17), the origin of Firebird's date numbers.
constexpr qint64 kMjdOffset = 2400001;

// XSQLDA_LENGTH(n) includes room for n XSQLVARs. Zeroing it leaves every pointer null until
// buffers are assigned. sqln is the capacity the server may fill.
XSQLDA* allocDa(int n) {
    auto* da = static_cast<XSQLDA*>(::operator new(XSQLDA_LENGTH(n)));
    std::memset(da, 0, XSQLDA_LENGTH(n));
    da->version = SQLDA_VERSION1;
    da->sqln = short(n);
    return da;
}

// The descriptor came from raw ::operator new, so it is released the same way with no destructor
// run.
struct DaDeleter {
    void operator()(XSQLDA* da) const { ::operator delete(da); }
};
using DaPtr = std::unique_ptr<XSQLDA, DaDeleter>;

// QDate's Julian day minus the offset gives Firebird's day number, so 1858-11-17 (Julian day
// 2400001) is stored as 0.
ISC_DATE encodeDate(const QDate& d) { return ISC_DATE(d.toJulianDay() - kMjdOffset); }
QDate decodeDate(ISC_DATE d) { return QDate::fromJulianDay(qint64(d) + kMjdOffset); }
// Firebird time counts tenths of a millisecond. 10:00:00 is 36,000,000 ms and is sent as
// 360,000,000.
ISC_TIME encodeTime(const QTime& t) { return ISC_TIME(t.msecsSinceStartOfDay()) * 10; }
QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(int(t / 10)); }

// A scaled integer column becomes a double. 12345 with scale -2 gives 123.45.
double scaled(qint64 v, short scale) { return double(v) * std::pow(10.0, scale); }

} // namespace

// Holds everything tied to the server handle. The input and output buffers back the sqldata and
// sqlind pointers of the descriptors and must outlive each execute and fetch.
struct Statement::Impl {
    isc_stmt_handle handle = 0;
    DaPtr in;
    DaPtr out;
    std::vector<QByteArray> inBuf;
    std::vector<short> inInd;
    std::vector<QByteArray> outBuf;
    std::vector<short> outInd;
    int type = 0;
    bool prepared = false;
    // Compared with the connection's generation to tell whether the handle still belongs to the
    // current attachment.
    quint64 generation = 0; // the attachment the handle belongs to
};

// m_values gets one slot per parameter marker, so a name used twice has two slots.
Statement::Statement(Transaction& tr, const QString& sql)
    : m_tr(tr), m_parsed(parseNamedParams(sql)), m_values(m_parsed.names.size()),
      m_impl(std::make_unique<Impl>()) {
    // Registers with the transaction. The destructor deregisters.
    m_tr.attach(this);
}

Statement::~Statement() {
    m_tr.detach(this);
    // The handle is dropped only if it belongs to the attachment still open. A handle from a
    // closed attachment died with it.
    if (m_impl->handle && m_tr.connection().isOpen() && m_impl->generation == m_tr.connection().generation()) {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &m_impl->handle, DSQL_drop);
    }
}

// Names are matched upper-cased, as the parser stores them. Every position of a repeated name gets
// the value. A name not in the text throws a client error.
void Statement::bind(const QString& name, const QVariant& value) {
    const QString key = name.toUpper();
    bool found = false;
    for (int i = 0; i < m_parsed.names.size(); ++i)
        if (m_parsed.names.at(i) == key) {
            m_values[i] = value;
            found = true;
        }
    if (!found)
        throw Error::client(QStringLiteral("Параметр %1 не найден").arg(name));
}

// Keys for which hasParam is false are skipped, so one map can serve statements that use only some
// of its names.
void Statement::bindAll(const QVariantMap& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (hasParam(it.key()))
            bind(it.key(), it.value());
}

// Runs at most once per attachment. Calling it again is cheap until the connection's generation
// changes.
void Statement::prepare() {
    Impl& d = *m_impl;
    db::Connection& conn = m_tr.connection();
    if (d.handle && d.generation != conn.generation()) {
        // Prepared under an attachment that has since been closed: its handle died with it.
        d.handle = 0;
        d.prepared = false;
    }
    if (d.prepared)
        return;
    ISC_STATUS_ARRAY status;
    // A handle is allocated only when none is live, and it is stamped with the attachment it
    // belongs to.
    if (!d.handle) {
        isc_dsql_allocate_statement(status, conn.handlePtr(), &d.handle);
        detail::check(status, conn);
        d.generation = conn.generation();
    }
    const QByteArray text = cp1251::fromUnicode(m_parsed.sql);
    // Prepared with room for one column. When the statement has more (sqld > sqln), the descriptor
    // is reallocated at the full count and described again.
    d.out.reset(allocDa(1));
    isc_dsql_prepare(status, m_tr.handlePtr(), &d.handle, 0, text.constData(), 3, d.out.get());
    detail::check(status, m_tr.connection());
    if (d.out->sqld > d.out->sqln) {
        const int n = d.out->sqld;
        d.out.reset(allocDa(n));
        isc_dsql_describe(status, &d.handle, 1, d.out.get());
        detail::check(status, m_tr.connection());
    }
    // At least one slot is allocated, even for a statement without parameters.
    d.in.reset(allocDa(qMax<qsizetype>(1, m_parsed.names.size())));
    isc_dsql_describe_bind(status, &d.handle, 1, d.in.get());
    detail::check(status, m_tr.connection());
    // The server's count of markers must equal the parser's, since bindInputs reads m_values by
    // the server's positions.
    if (d.in->sqld > d.in->sqln || d.in->sqld != m_parsed.names.size())
        throw Error::client(QStringLiteral("Число параметров запроса не совпадает с его текстом"));

    char info[] = {isc_info_sql_stmt_type};
    char res[16] = {};
    isc_dsql_sql_info(status, &d.handle, sizeof info, info, sizeof res, res);
    detail::check(status, m_tr.connection());
    // The reply is the item byte, a 2-byte little-endian length, then the value. The statement
    // type decides how execute runs it.
    if (res[0] == isc_info_sql_stmt_type) {
        const short len = short(isc_vax_integer(res + 1, 2));
        d.type = int(isc_vax_integer(res + 3, len));
    }

    // Output buffers: one per column, sized by its described type.
    const int n = d.out->sqld;
    d.outBuf.assign(n, QByteArray());
    d.outInd.assign(n, 0);
    QStringList names;
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = d.out->sqlvar[i];
        int size = v.sqllen;
        // A VARYING value carries a 2-byte length before its bytes, so its buffer needs two more.
        if ((v.sqltype & ~1) == SQL_VARYING)
            size += 2;
        d.outBuf[i] = QByteArray(size + 1, '\0');
        v.sqldata = d.outBuf[i].data();
        v.sqlind = &d.outInd[i];
        // Every column is forced to nullable, so the server always fills the indicator that
        // readRow checks.
        v.sqltype |= 1;
        // Column names are taken from the alias, upper-cased.
        names << QString::fromLatin1(v.aliasname, v.aliasname_length).toUpper();
    }
    // One name list is shared by every Row this statement produces.
    m_fieldNames = QSharedPointer<const QStringList>::create(names);
    d.prepared = true;
}

void Statement::bindInputs() {
    Impl& d = *m_impl;
    // Buffers are rebuilt on every execute, so a value bound since the last run is picked up. Each
    // sqldata points into d.inBuf, which stays alive until the next call.
    const int n = d.in->sqld;
    d.inBuf.assign(n, QByteArray());
    d.inInd.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = d.in->sqlvar[i];
        const QVariant& val = m_values.at(i);
        const short described = short(v.sqltype & ~1);
        v.sqlind = &d.inInd[i];
        QByteArray& buf = d.inBuf[i];
        // A null keeps the described type and sets the indicator to -1. The zeroed buffer is still
        // given, sized at least 10 bytes.
        if (!val.isValid() || val.isNull()) {
            v.sqltype = short(described | 1);
            d.inInd[i] = -1;
            buf = QByteArray(qMax<int>(v.sqllen, 8) + 2, '\0');
            v.sqldata = buf.data();
            continue;
        }
        v.sqltype = short(described | 1);
        // A blob parameter is written into a new blob in this transaction, and the parameter
        // carries only its id. Non-byte values go in as Windows-1251 text.
        if (described == SQL_BLOB) {
            const QByteArray bytes = val.typeId() == QMetaType::QByteArray ? val.toByteArray()
                                                                        : cp1251::fromUnicode(val.toString());
            ISC_STATUS_ARRAY status;
            isc_blob_handle bh = 0;
            ISC_QUAD id{};
            isc_create_blob2(status, m_tr.connection().handlePtr(), m_tr.handlePtr(), &bh, &id, 0, nullptr);
            detail::check(status, m_tr.connection());
            // Sent in segments of at most 32768 bytes. 70000 bytes go as 32768, 32768 and 4464. An
            // empty value creates an empty blob.
            for (qsizetype off = 0; off < bytes.size(); off += 32768) {
                const auto len = static_cast<unsigned short>(qMin<qsizetype>(32768, bytes.size() - off));
                isc_put_segment(status, &bh, len, bytes.constData() + off);
                // The half-written blob is cancelled before the error is thrown, and the status of
                // that cancel is ignored.
                if (status[0] == 1 && status[1]) {
                    ISC_STATUS_ARRAY ignored;
                    isc_cancel_blob(ignored, &bh);
                    detail::raise(status, m_tr.connection());
                }
            }
            isc_close_blob(status, &bh);
            detail::check(status, m_tr.connection());
            buf = QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
        } else {
            // A bool is sent as a native 1-byte boolean only when the column is boolean. Otherwise
            // it falls through and is sent as an integer 0 or 1.
            if (val.typeId() == QMetaType::Bool && described == SQL_BOOLEAN) {
                v.sqltype = SQL_BOOLEAN | 1;
                v.sqllen = 1;
                buf = QByteArray(1, val.toBool() ? char(1) : char(0));
                v.sqldata = buf.data();
                continue;
            }
            switch (val.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            // Every integer kind goes as a 64-bit value with scale 0, and the server converts it
            // to the column's type.
            case QMetaType::ULong: {
                const qint64 x = val.toLongLong();
                v.sqltype = SQL_INT64 | 1;
                v.sqlscale = 0;
                v.sqllen = sizeof x;
                buf = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float: {
                const double x = val.toDouble();
                v.sqltype = SQL_DOUBLE | 1;
                v.sqlscale = 0;
                v.sqllen = sizeof x;
                buf = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
                break;
            }
            case QMetaType::QDate: {
                const ISC_DATE x = encodeDate(val.toDate());
                v.sqltype = SQL_TYPE_DATE | 1;
                v.sqllen = sizeof x;
                buf = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
                break;
            }
            case QMetaType::QTime: {
                const ISC_TIME x = encodeTime(val.toTime());
                v.sqltype = SQL_TYPE_TIME | 1;
                v.sqllen = sizeof x;
                buf = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime dt = val.toDateTime();
                ISC_TIMESTAMP x{encodeDate(dt.date()), encodeTime(dt.time())};
                v.sqltype = SQL_TIMESTAMP | 1;
                v.sqllen = sizeof x;
                buf = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
                break;
            }
            // Any other value (QString, QByteArray or one convertible to text) goes as VARYING.
            // The 32765-byte cap keeps the length within the short sqllen.
            default: {
                const QByteArray bytes = val.typeId() == QMetaType::QByteArray
                                             ? val.toByteArray()
                                             : cp1251::fromUnicode(val.toString());
                const bool textTarget = described == SQL_TEXT || described == SQL_VARYING;
                if (bytes.size() > 32765)
                    throw Error::client(QStringLiteral("Слишком длинное значение параметра %1")
                                            .arg(m_parsed.names.at(i)));
                v.sqltype = SQL_VARYING | 1;
                // A text column keeps its described subtype. Any other target receives the text
                // marked with kWin1251.
                if (!textTarget)
                    v.sqlsubtype = kWin1251;
                v.sqllen = short(bytes.size());
                const auto len = static_cast<unsigned short>(bytes.size());
                buf = QByteArray(reinterpret_cast<const char*>(&len), 2) + bytes;
                break;
            }
            }
        }
        v.sqldata = buf.data();
    }
}

void Statement::execute() {
    // A cursor left open by an earlier run is closed first, so the statement can be executed
    // again.
    closeCursor();
    if (!m_tr.isActive())
        m_tr.start();
    prepare();
    bindInputs();
    Impl& d = *m_impl;
    ISC_STATUS_ARRAY status;
    // Only selects open a cursor. Everything else runs to completion here.
    const bool select = d.type == isc_info_sql_stmt_select || d.type == isc_info_sql_stmt_select_for_upd;
    m_rowsAffected = 0;
    if (select) {
        isc_dsql_execute(status, m_tr.handlePtr(), &d.handle, 3, d.in.get());
        detail::check(status, m_tr.connection());
        m_cursorOpen = true;
        return;
    }
    // A statement with output but no cursor fills the output buffers in one call, and the row is
    // ready through row() at once.
    if (d.out->sqld > 0) {
        // execute procedure / insert ... returning: a single row comes back at once.
        isc_dsql_execute2(status, m_tr.handlePtr(), &d.handle, 3, d.in.get(), d.out.get());
        detail::check(status, m_tr.connection());
        m_row = readRow();
    } else {
        isc_dsql_execute(status, m_tr.handlePtr(), &d.handle, 3, d.in.get());
        detail::check(status, m_tr.connection());
    }
    if (d.type == isc_info_sql_stmt_insert || d.type == isc_info_sql_stmt_update ||
        d.type == isc_info_sql_stmt_delete) {
        char info[] = {isc_info_sql_records};
        char res[64] = {};
        isc_dsql_sql_info(status, &d.handle, sizeof info, info, sizeof res, res);
        detail::check(status, m_tr.connection());
        // isc_info_sql_records, length, then (item, length, value) for each kind of change.
        const char* p = res + 3;
        // Stops at isc_info_end, or before an item header could pass the end of the buffer.
        while (*p != isc_info_end && p < res + sizeof res - 3) {
            const char item = *p++;
            const short len = short(isc_vax_integer(p, 2));
            p += 2;
            const long count = isc_vax_integer(p, len);
            p += len;
            if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
                item == isc_info_req_delete_count)
                m_rowsAffected += int(count);
        }
    }
}

bool Statement::next() {
    // Returns false for a statement without a cursor and after the last row, without calling the
    // server.
    if (!m_cursorOpen)
        return false;
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = isc_dsql_fetch(status, &m_impl->handle, 3, m_impl->out.get());
    // 100 is the fetch result for no more rows. The cursor is closed so later calls return false
    // at once.
    if (rc == 100) {
        closeCursor();
        return false;
    }
    detail::check(status, m_tr.connection());
    m_row = readRow();
    return true;
}

// Each Row shares the statement's name list.
Rows Statement::fetchAll() {
    Rows rows;
    while (next())
        rows << m_row;
    return rows;
}

void Statement::closeCursor() noexcept {
    if (!m_cursorOpen)
        return;
    m_cursorOpen = false;
    ISC_STATUS_ARRAY status;
    // DSQL_close ends only the cursor and keeps the prepared handle for the next execute. Its
    // status is ignored, so this never throws.
    isc_dsql_free_statement(status, &m_impl->handle, DSQL_close);
}

Row Statement::readRow() {
    Impl& d = *m_impl;
    QVector<QVariant> values(d.out->sqld);
    for (int i = 0; i < d.out->sqld; ++i) {
        const XSQLVAR& v = d.out->sqlvar[i];
        // A null column is left as an invalid QVariant.
        if (d.outInd[i] < 0)
            continue;
        const char* p = v.sqldata;
        switch (v.sqltype & ~1) {
        case SQL_TEXT: {
            QByteArray bytes(p, v.sqllen);
            // Subtype 1 marks binary data, which comes back as raw bytes. Other CHAR text loses
            // the blank padding the server adds up to the column length.
            if (v.sqlsubtype == 1) { // OCTETS
                values[i] = bytes;
            } else {
                while (bytes.endsWith(' '))
                    bytes.chop(1);
                values[i] = cp1251::toUnicode(bytes);
            }
            break;
        }
        case SQL_VARYING: {
            unsigned short len;
            // The first two bytes of a VARYING buffer hold the actual length.
            std::memcpy(&len, p, 2);
            if (v.sqlsubtype == 1)
                values[i] = QByteArray(p + 2, len);
            else
                values[i] = cp1251::toUnicode(p + 2, len);
            break;
        }
        case SQL_SHORT: {
            short x;
            std::memcpy(&x, p, sizeof x);
            // A non-zero scale makes the value a double through scaled(). Scale 0 keeps an exact
            // integer.
            values[i] = v.sqlscale ? QVariant(scaled(x, v.sqlscale)) : QVariant(int(x));
            break;
        }
        case SQL_LONG: {
            ISC_LONG x;
            std::memcpy(&x, p, sizeof x);
            values[i] = v.sqlscale ? QVariant(scaled(x, v.sqlscale)) : QVariant(int(x));
            break;
        }
        case SQL_INT64: {
            ISC_INT64 x;
            std::memcpy(&x, p, sizeof x);
            values[i] = v.sqlscale ? QVariant(scaled(x, v.sqlscale)) : QVariant(qlonglong(x));
            break;
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, p, sizeof x);
            values[i] = double(x);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x;
            std::memcpy(&x, p, sizeof x);
            values[i] = x;
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE x;
            std::memcpy(&x, p, sizeof x);
            values[i] = decodeDate(x);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME x;
            std::memcpy(&x, p, sizeof x);
            values[i] = decodeTime(x);
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP x;
            std::memcpy(&x, p, sizeof x);
            values[i] = QDateTime(decodeDate(x.timestamp_date), decodeTime(x.timestamp_time));
            break;
        }
        case SQL_BOOLEAN: {
            values[i] = *p != 0;
            break;
        }
        // The column holds only a blob id. The contents are read through a blob handle in the same
        // transaction.
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            ISC_STATUS_ARRAY status;
            isc_blob_handle bh = 0;
            isc_open_blob2(status, m_tr.connection().handlePtr(), m_tr.handlePtr(), &bh, &id, 0, nullptr);
            detail::check(status, m_tr.connection());
            QByteArray bytes;
            char seg[32768];
            for (;;) {
                unsigned short got = 0;
                const ISC_STATUS rc = isc_get_segment(status, &bh, &got, sizeof seg, seg);
                // isc_segment means the buffer held only part of a segment, and reading simply
                // continues. isc_segstr_eof ends the loop.
                if (rc == isc_segstr_eof)
                    break;
                if (rc != 0 && rc != isc_segment) {
                    ISC_STATUS_ARRAY ignored;
                    isc_close_blob(ignored, &bh);
                    detail::raise(status, m_tr.connection());
                }
                bytes.append(seg, got);
            }
            isc_close_blob(status, &bh);
            // Blob subtype 1 is text and is decoded from Windows-1251. Any other subtype comes
            // back as bytes.
            if (v.sqlsubtype == 1)
                values[i] = cp1251::toUnicode(bytes);
            else
                values[i] = bytes;
            break;
        }
        default:
            throw Error::client(QStringLiteral("Неподдерживаемый тип поля %1").arg(m_fieldNames->at(i)));
        }
    }
    return Row(m_fieldNames, std::move(values));
}

// The statement lives only for this call, and its destructor frees the server handle.
Rows query(Transaction& tr, const QString& sql, const QVariantMap& params) {
    Statement st(tr, sql);
    st.bindAll(params);
    st.execute();
    return st.fetchAll();
}

// Returns the count gathered by execute. It is 0 for statements other than insert, update or
// delete.
int exec(Transaction& tr, const QString& sql, const QVariantMap& params) {
    Statement st(tr, sql);
    st.bindAll(params);
    st.execute();
    return st.rowsAffected();
}

QVariant scalar(Transaction& tr, const QString& sql, const QVariantMap& params) {
    Statement st(tr, sql);
    st.bindAll(params);
    st.execute();
    // No row yields an invalid QVariant, the same as a null first column.
    if (!st.next())
        return {};
    const QVariant v = st.row().at(0);
    // Only the first column of the first row is used. The cursor is closed before any further rows
    // are read.
    st.closeCursor();
    return v;
}

} // namespace db

#pragma once
#include <QList>
#include <QString>
#include <stdexcept>

namespace db {

// A failure of the database layer. A server error keeps the server's own error codes (the first one
// is `code()`, e.g. 335544472 login refused, 335544352 no permission, 335544344 I/O error) beside its
// full message. A client error is raised by this layer before any server was asked (for example an
// empty database name) and has code 0.
class Error : public std::runtime_error {
public:
    static Error client(const QString& message) { return Error(message, {}, true); }
    static Error server(const QString& message, QList<long> codes) { return Error(message, std::move(codes), false); }

    QString message() const { return m_message; }
    long code() const { return m_codes.isEmpty() ? 0 : m_codes.first(); }
    const QList<long>& codes() const { return m_codes; }
    bool hasCode(long c) const { return m_codes.contains(c); }
    bool isClientError() const { return m_client; }
    // The connection itself is gone (server stopped or restarted, network dropped, handle dead):
    // nothing more can be done through it, and the next use must attach afresh.
    bool isConnectionLost() const;

private:
    Error(const QString& message, QList<long> codes, bool client)
        : std::runtime_error(message.toStdString()), m_message(message), m_codes(std::move(codes)),
          m_client(client) {}

    QString m_message;
    QList<long> m_codes;
    bool m_client;
};

namespace codes {
constexpr long NoPermission = 335544352;
constexpr long LoginRefused = 335544472;
constexpr long IoError = 335544344;
constexpr long UniqueViolation = 335544665;
constexpr long ForeignKeyViolation = 335544466;
constexpr long LockConflict = 335544345;
constexpr long UpdateConflict = 335544336;
constexpr long NetworkError = 335544721;       // unable to complete network request to host
constexpr long NetworkReadError = 335544726;   // error reading data from the connection
constexpr long NetworkWriteError = 335544727;  // error writing data to the connection
constexpr long ConnectionLost = 335544741;     // connection lost to database
constexpr long ConnectionShutdown = 335544856; // connection shutdown
constexpr long BadDbHandle = 335544324;        // invalid database handle (no active connection)
constexpr long PipeLost = 335544648;           // connection lost to pipe server
constexpr long DatabaseShutdown = 335544528;   // database shutdown
} // namespace codes

inline bool Error::isConnectionLost() const {
    for (long c : {codes::NetworkError, codes::NetworkReadError, codes::NetworkWriteError, codes::ConnectionLost,
                   codes::ConnectionShutdown, codes::BadDbHandle, codes::PipeLost, codes::DatabaseShutdown})
        if (hasCode(c))
            return true;
    return false;
}

} // namespace db

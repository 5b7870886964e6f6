#pragma once
#include <QList>
#include <QString>
#include <stdexcept>

namespace db {

// What a failure means for the user, as far as the server's codes tell.
enum class Failure {
    Other,
    FileNotFound,      // no file of that name on the machine that opens it
    FileAccessDenied,  // the file is there but may not be opened
    NotADatabase,      // the file is no database at all
    Damaged,           // a database file that is cut short or has broken pages
    LoginRefused,      // user name and password not accepted
    ServerUnreachable, // no server answers at that address (or not in time)
    ConnectionLost,    // an open connection has gone
};

// A failure of the database layer. A server error keeps the server's own error codes (the first one
// is `code()`, e.g. 335544472 login refused, 335544352 no permission, 335544344 I/O error) beside its
// full message. A client error is raised by this layer before any server was asked (for example an
// empty database name) and has code 0.
class Error : public std::runtime_error {
public:
    static Error client(const QString& message) { return Error(message, {}, true); }
    static Error server(const QString& message, QList<long> codes, int osError = 0) {
        Error e(message, std::move(codes), false);
        e.m_osError = osError;
        return e;
    }

    QString message() const { return m_message; }
    long code() const { return m_codes.isEmpty() ? 0 : m_codes.first(); }
    const QList<long>& codes() const { return m_codes; }
    bool hasCode(long c) const { return m_codes.contains(c); }
    bool isClientError() const { return m_client; }
    // The operating system's error number the server reported with the failure (ENOENT for a file
    // that is not there, EACCES for one it may not open); 0 when none came with it.
    int osError() const { return m_osError; }
    // The connection itself is gone (server stopped or restarted, network dropped, handle dead):
    // nothing more can be done through it, and the next use must attach afresh.
    bool isConnectionLost() const;
    Failure failure() const;

private:
    Error(const QString& message, QList<long> codes, bool client)
        : std::runtime_error(message.toStdString()), m_message(message), m_codes(std::move(codes)),
          m_client(client) {}

    QString m_message;
    QList<long> m_codes;
    bool m_client;
    int m_osError = 0;
};

namespace codes {
constexpr long BadDbFormat = 335544323;      // file is not a valid database
constexpr long BugCheck = 335544333;         // internal consistency check
constexpr long DbCorrupt = 335544335;        // database file appears corrupt
constexpr long NoPermission = 335544352;
constexpr long LoginRefused = 335544472;
constexpr long IoError = 335544344;
constexpr long IoOpenError = 335544734;      // error while trying to open file
constexpr long IoReadError = 335544736;      // error while trying to read from file
constexpr long Random = 335544382;           // a message of its own (e.g. "File size is less than expected")
constexpr long ConnectRejected = 335544421;  // connection rejected by remote interface (also a time-out)
constexpr long BadPage = 335544405;          // page is of wrong type
constexpr long BadChecksum = 335544649;
constexpr long PageTypeError = 335544650;
constexpr long NetConnectError = 335544722;  // failed to establish a connection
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

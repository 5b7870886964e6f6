/*
 * Sorts a database error into a Failure, using the engine's status codes and the operating-system
 * error number kept with it. The checks run in order and the first match wins, so the specific
 * file and damage cases come before unreachable server, lost connection and the final Other. An
 * error raised on the client side is always Other.
 */
#include "DbError.h"

#include <cerrno>

namespace db {

Failure Error::failure() const {
    if (m_client)
        return Failure::Other;
    if (hasCode(codes::LoginRefused))
        return Failure::LoginRefused;
    if (hasCode(codes::IoOpenError) && m_osError == ENOENT)
        return Failure::FileNotFound;
    if (hasCode(codes::IoOpenError) && m_osError == EACCES)
        return Failure::FileAccessDenied;
    if (hasCode(codes::BadDbFormat))
        return Failure::NotADatabase;
    for (long c : {codes::DbCorrupt, codes::BugCheck, codes::BadPage, codes::BadChecksum, codes::PageTypeError})
        if (hasCode(c))
            return Failure::Damaged;
    // A read that fails on a file that opened: the file ends before its pages do (a truncated copy).
    if (hasCode(codes::IoError) && (hasCode(codes::IoReadError) || hasCode(codes::Random)) && m_osError != EISDIR)
        return Failure::Damaged;
    // A folder given instead of a database file fails with EISDIR, which the read rule above
    // excludes, and is reported as not a database.
    if (hasCode(codes::IoError) && m_osError == EISDIR)
        return Failure::NotADatabase;
    // A bare network error counts as unreachable only when other codes come with it and none of
    // them is a network read or write error. Those fall through to the connection-lost test.
    if (hasCode(codes::ConnectRejected) || hasCode(codes::NetConnectError) ||
        (hasCode(codes::NetworkError) && codes().size() > 1 && !hasCode(codes::NetworkReadError) &&
         !hasCode(codes::NetworkWriteError)))
        return Failure::ServerUnreachable;
    if (isConnectionLost())
        return Failure::ConnectionLost;
    return Failure::Other;
}

} // namespace db

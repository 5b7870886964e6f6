#pragma once
// Internal to the database layer: the Firebird client API and its status vectors.
#include "DbError.h"

#include <ibase.h>

static_assert(sizeof(isc_db_handle) == sizeof(unsigned int), "handle size");

namespace db {
class Connection;
}

namespace db::detail {

[[noreturn]] void raise(const ISC_STATUS* status, const QString& context = {});
inline bool failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }
inline void check(const ISC_STATUS* status, const QString& context = {}) {
    if (failed(status))
        raise(status, context);
}

// The same for a call made through an open connection: when the failure says the connection itself
// is gone, the connection is closed before the error is thrown, so the next use attaches afresh.
[[noreturn]] void raise(const ISC_STATUS* status, Connection& connection);
inline void check(const ISC_STATUS* status, Connection& connection) {
    if (failed(status))
        raise(status, connection);
}

} // namespace db::detail

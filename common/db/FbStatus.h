#pragma once
// Internal to the database layer: the Firebird client API and its status vectors.
#include "DbError.h"

#include <ibase.h>

static_assert(sizeof(isc_db_handle) == sizeof(unsigned int), "handle size");

namespace db::detail {

[[noreturn]] void raise(const ISC_STATUS* status, const QString& context = {});
inline void check(const ISC_STATUS* status, const QString& context = {}) {
    if (status[0] == 1 && status[1] != 0)
        raise(status, context);
}

} // namespace db::detail

#pragma once
#include "testdesk/core/TestContext.h"

namespace db {
class Connection;
}

namespace testdesk {

// Writes a saved test in one transaction of its own: TASK takes the programme and testing type of
// `choices`, the test's TASKLIST rows are replaced by one row per document with SelCnt > 0 (every
// member of a group carries the group's count and number). On a database failure everything is taken
// back and db::Error is thrown. The groups must have been renumbered (RenGroup) by the caller.
void writeSavedTest(db::Connection& bank, int taskCode, const TestContext& choices);

} // namespace testdesk

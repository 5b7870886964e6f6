#pragma once
#include "testdesk/core/TestContext.h"

namespace db {
class Transaction;
}

namespace testdesk {

// Puts a saved test into the testing context, ready to launch: the test's programme (with its name)
// and testing type, and the composition rebuilt from the programme (documents paired with their
// topic only) with the test's saved counts and groups. A test whose programme no longer exists
// leaves programme and testing type at 0 and an empty composition; lines whose topic or document
// is no longer in the composition are skipped. Employee and card choices stay. Throws db::Error.
void loadSavedTest(db::Transaction& bank, int taskCode, TestContext& tc);

} // namespace testdesk

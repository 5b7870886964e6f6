/*
 * Reads the test's programme and test code from TASK joined with PROGRAMM, then the matching
 * TESTOPT row, then rebuilds the composition from the programme and lays the saved TASKLIST lines
 * over it, all inside the caller's transaction.
 */
#include "testdesk/core/SavedTestLoader.h"

#include "Statement.h"
#include "testdesk/core/CompositionLoader.h"
#include "testdesk/core/TestTypeRules.h"

namespace testdesk {

void loadSavedTest(db::Transaction& bank, int taskCode, TestContext& tc) {
    const db::Rows test =
        db::query(bank,
                  QStringLiteral("Select t.ProgCode, t.ProgLevel, t.TestCode, p.ProgName from Task t, Programm p "
                                 "where t.ProgCode=p.ProgCode AND t.ProgLevel= p.ProgLevel AND TaskCode= "
                                 ":TaskCode"),
                  {{QStringLiteral("TaskCode"), taskCode}});
    // When no task row matches, the lambda and the name fall back to this empty row, giving 0 and
    // an empty name, and testCode 0 is then used for the TestOpt query.
    const db::Row none;
    const db::Row& row = test.isEmpty() ? none : test.first();
    const auto integer = [&row](const char* field) {
        return row.count() ? row.integer(QLatin1String(field)) : 0;
    };
    tc.ProgCode = integer("ProgCode");
    tc.ProgLevel = integer("ProgLevel");
    tc.ProgName = row.count() ? row.text(QStringLiteral("ProgName")) : QString();
    const int testCode = integer("TestCode");

    const db::Rows type = db::query(bank, QStringLiteral("Select * from TestOpt where TestCode= :TestCode"),
                                    {{QStringLiteral("TestCode"), testCode}});
    // Only the TestingType part of the context is assigned, so the employee and card members keep
    // their values.
    static_cast<TestingType&>(tc) = testtype::testingTypeOf(type.isEmpty() ? db::Row() : type.first());

    CompositionLoader loader(bank);
    // The programme codes set above must come first, since the composition is built from them, and
    // the saved lines can only be applied to that composition afterwards.
    tc.Composition = loader.load(tc.ProgCode, tc.ProgLevel, CompositionLoader::Variant::PairedDocuments);
    applyTaskList(tc.Composition, loader.taskList(taskCode));
}

} // namespace testdesk

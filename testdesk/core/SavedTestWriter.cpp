/*
 * Stores a test's choices in TASK and TASKLIST. The update, the deletion of the old lines and the
 * inserts all run in one transaction, which is committed only after every statement has succeeded.
 */
#include "testdesk/core/SavedTestWriter.h"

#include "Statement.h"
#include "Transaction.h"

namespace testdesk {

void writeSavedTest(db::Connection& bank, int taskCode, const TestContext& choices) {
    // A transaction of its own: a refused save takes back its own statements and nothing else.
    db::Transaction tr(bank);
    // The catch takes any exception, not only db::Error, so no partial save can be committed.
    try {
        db::exec(tr,
                 QStringLiteral("update Task set PROGCODE = :ProgCode, PROGLEVEL = :ProgLevel, TESTCODE = "
                                ":TestCode where TASKCODE = :TaskCode"),
                 {{QStringLiteral("ProgCode"), choices.ProgCode},
                  {QStringLiteral("ProgLevel"), choices.ProgLevel},
                  {QStringLiteral("TestCode"), choices.TestCode},
                  {QStringLiteral("TaskCode"), taskCode}});
        // Deleting first and then inserting replaces the whole list. A test with no document above
        // 0 keeps its TASK row but has no TASKLIST rows.
        db::exec(tr, QStringLiteral("Delete from TaskList where TaskCode= :TaskCode"),
                 {{QStringLiteral("TaskCode"), taskCode}});
        // The insert is prepared once and executed once per kept document; bindAll rebinds all
        // seven parameters each time.
        db::Statement insert(tr,
                             QStringLiteral("Insert into TaskList (TaskCode, TemaCode, TemaLevel, DocCode, "
                                            "DocLevel, QuestCnt, Grp) values (:TaskCode, :TemaCode, "
                                            ":TemaLevel, :DocCode, :DocLevel, :QuestCnt, :Grp)"));
        for (const TTema& tema : choices.Composition)
            for (const TDoc& doc : tema.Docs) {
                // Documents at 0 or below are not stored. For example, counts 3, 0 and 2 in one
                // topic give two rows.
                if (doc.SelCnt <= 0)
                    continue;
                insert.bindAll({{QStringLiteral("TaskCode"), taskCode},
                                {QStringLiteral("TemaCode"), tema.TemaCode},
                                {QStringLiteral("TemaLevel"), tema.TemaLevel},
                                {QStringLiteral("DocCode"), doc.DocCode},
                                {QStringLiteral("DocLevel"), doc.DocLevel},
                                {QStringLiteral("QuestCnt"), doc.SelCnt},
                                {QStringLiteral("Grp"), doc.Grp}});
                insert.execute();
            }
        tr.commit();
    } catch (...) {
        // The statements already run are taken back before the same exception is rethrown to the
        // caller.
        tr.rollbackQuietly();
        throw;
    }
}

} // namespace testdesk

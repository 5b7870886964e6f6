#pragma once
#include "testdesk/core/Composition.h"

namespace db {
class Transaction;
}

namespace testdesk {

// Builds a composition from a training programme in the question bank.
class CompositionLoader {
  public:
    enum class Variant {
        // The composition window of testdesk: every document holding questions of the programme in
        // the topic.
        Testing,
        // The test editor of bankcraft and the saved-test loading: only documents paired with the
        // topic (TEMADOC) are listed.
        PairedDocuments,
    };

    explicit CompositionLoader(db::Transaction& bank) : m_bank(bank) {}

    // The programme's topics in (TemaLevel, TemaCode) order, each with its documents in
    // (DocLevel, DocCode) order, QCnt from the bank, SelCnt and Grp 0. A topic's QCnt is the sum of
    // its listed documents' QCnt. Throws db::Error.
    TemaList load(int progCode, int progLevel, Variant variant = Variant::Testing);

    // The saved rows of a test (TASKLIST), for applyTaskList. Throws db::Error.
    QVector<TaskListRow> taskList(int taskCode);

  private:
    db::Transaction& m_bank;
};

} // namespace testdesk

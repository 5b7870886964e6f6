#pragma once
#include "testdesk/core/TestContext.h"
#include "testdesk/core/TestRun.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace db {
class Connection;
}

namespace testdesk {

// What the launching window and the run's clock contribute to a protocol.
struct ProtocolRun {
    QDateTime curDate;      // the launching window's dtDate
    QDate nextDate;         // its dtNextDate; recorded only when ctx.ShowNextDate
    int elapsedSeconds = 0; // the gauge's position; TESTTIME is its whole minutes
};

// The outcome of recording a protocol: either complete and committed (protCode > 0), or absent and
// `error` holds the database's message for the window to show (caption "Ошибка", error icon).
struct ProtocolResult {
    int protCode = 0;
    double mark = 0;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Writes the protocol of a finished run to the protocol database in one transaction of its own: the
// PROTOCOL row, its TEMA rows, then per question in the order asked its PROTQUEST row, a PROTANS row
// per option in display order and the update of the question's counts and BALL; then commit. On any
// database failure everything written is rolled back, so a protocol is either complete or absent;
// the run is only read, so the window keeps every answer and may write again.
//
// A run is recorded once: its protocol code is drawn from GN_PROTCODE before anything is written and
// kept by the caller, and every attempt first looks that code up. A commit whose reply was lost has
// left the protocol in place, and the next attempt finds it instead of writing it twice. A lost
// connection is closed, attached afresh with the same parameters and the attempt made once more.
class ProtocolWriter {
  public:
    // Points of a write where tests make the database fail as a server stop or a lost reply would.
    enum class Stage { BeforeCommit, AfterCommit };
    using StageHook = std::function<void(Stage)>;

    explicit ProtocolWriter(db::Connection& prot, StageHook hook = {}) : m_prot(prot), m_hook(std::move(hook)) {}

    // Records the run under `protCode`, reserving a code first when it is 0 or when the code has been
    // taken by another run's protocol; `codeReserved` runs as soon as a new code is in `protCode`, so
    // the caller keeps it before any row is written. A protocol of this run already under the code
    // (same employee, testing type and test date) counts as recorded.
    ProtocolResult record(const TestContext& ctx, const QuestList& quests, const ProtocolRun& run, int& protCode,
                          const std::function<void()>& codeReserved = {});
    // Records under a newly reserved code.
    ProtocolResult write(const TestContext& ctx, const QuestList& quests, const ProtocolRun& run);

  private:
    enum class Found { None, Ours, Foreign };
    int reserveCode();
    Found lookUp(int protCode, const TestContext& ctx, const ProtocolRun& run);
    void writeAll(const TestContext& ctx, const QuestList& quests, const ProtocolRun& run, double mark,
                  int protCode);

    db::Connection& m_prot;
    StageHook m_hook;
};

} // namespace testdesk

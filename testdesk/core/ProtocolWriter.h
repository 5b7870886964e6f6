#pragma once
#include "testdesk/core/TestContext.h"
#include "testdesk/core/TestRun.h"

#include <QDateTime>
#include <QString>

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
// PROTOCOL row (code from GN_PROTCODE), its TEMA rows, then per question in the order asked its
// PROTQUEST row, a PROTANS row per option in display order and the update of the question's counts
// and BALL; then commit. On any database failure everything written is rolled back, so a protocol is
// either complete or absent; the run is only read, so the window keeps every answer and the examiner
// may call write again (the failed attempt leaves a gap in the protocol codes).
class ProtocolWriter {
  public:
    explicit ProtocolWriter(db::Connection& prot) : m_prot(prot) {}

    ProtocolResult write(const TestContext& ctx, const QuestList& quests, const ProtocolRun& run);

  private:
    int writeAll(const TestContext& ctx, const QuestList& quests, const ProtocolRun& run, double mark);

    db::Connection& m_prot;
};

} // namespace testdesk

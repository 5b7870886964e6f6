/*
 * Builds the lists the choosers show and makes the question bank's connection read-only. Both
 * lists share the bank's default transaction and report failures through the application's
 * messages.
 */
#include "studydesk/core/Tdm.h"

#include "AppContext.h"
#include "CardSetList.h"
#include "RowSet.h"
#include "Transaction.h"

namespace studydesk {

Tdm::Tdm(AppContext& ctx) : m_ctx(ctx) {
    db::Transaction& tr = ctx.DB_BTZ().defaultTransaction();
    // These parameters apply to every later transaction of this connection, so the server refuses
    // any write the program might attempt.
    tr.setParams(db::TransactionParams::readOnlyCommitted());
    // The inner select counts the QuestProg rows with the same ProgCode and ProgLevel, so each
    // programme row carries its number of questions.
    m_prog = std::make_unique<RowSet>(
        tr,
        RowSetSql{
            QStringLiteral("select p.ProgCode, p.ProgNum, p.ProgName, p.ProgLevel, (Select COUNT(*) from "
                           "QuestProg qp where qp.ProgCode= p.ProgCode AND qp.ProgLevel= p.ProgLevel) as "
                           "qCnt from Programm p ORDER BY p.ProgNum"),
            {},
            {},
            {},
            {QStringLiteral("PROGCODE"), QStringLiteral("PROGLEVEL")},
            {},
            {}},
        &ctx.messages());
    m_cardSets = std::make_unique<RowSet>(tr, cardSetListSql(), &ctx.messages());
}

Tdm::~Tdm() = default;

db::Transaction& Tdm::bank() {
    db::Connection& conn = m_ctx.DB_BTZ();
    // A connection that is already open is used as it is.
    if (!conn.isOpen())
        conn.open();
    return conn.defaultTransaction();
}

} // namespace studydesk

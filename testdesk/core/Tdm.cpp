#include "testdesk/core/Tdm.h"

#include "AppContext.h"
#include "RowSet.h"

namespace testdesk {

Tdm::Tdm(AppContext& ctx) : m_ctx(ctx) {
    // Nothing of an earlier test may leak into the first one.
    m_testContext.clear();
    m_cardSets = std::make_unique<RowSet>(
        ctx.DB_BTZ().defaultTransaction(),
        RowSetSql{QStringLiteral("Select QCardSetCode, QCardSetName, (Select Count(*) from QCard qc where "
                                 "qc.QCardSetCode= qcs.QCardSetCode) as qCnt from QCARDSET qcs ORDER BY "
                                 "qcs.QCardSetCode"),
                  {},
                  {},
                  {},
                  {QStringLiteral("QCARDSETCODE")},
                  {},
                  {}},
        &ctx.messages());
}

Tdm::~Tdm() = default;

} // namespace testdesk

#include "testdesk/core/Tdm.h"

#include "AppContext.h"
#include "CardSetList.h"

namespace testdesk {

Tdm::Tdm(AppContext& ctx) : m_ctx(ctx) {
    // Nothing of an earlier test may leak into the first one.
    m_testContext.clear();
    m_cardSets = std::make_unique<RowSet>(ctx.DB_BTZ().defaultTransaction(), cardSetListSql(), &ctx.messages());
}

Tdm::~Tdm() = default;

} // namespace testdesk

#include "testdesk/core/Tdm.h"

namespace testdesk {

Tdm::Tdm(AppContext& ctx) : m_ctx(ctx) {
    // Nothing of an earlier test may leak into the first one.
    m_testContext.clear();
}

} // namespace testdesk

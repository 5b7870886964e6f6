#pragma once
#include "testdesk/core/TestContext.h"

class AppContext;

namespace testdesk {

// The data module of the testing program: it owns the testing context for the life of the program.
// The connections and the program-wide values live in the AppContext it serves.
class Tdm {
  public:
    explicit Tdm(AppContext& ctx);

    AppContext& app() const { return m_ctx; }
    TestContext& testContext() { return m_testContext; }

  private:
    AppContext& m_ctx;
    TestContext m_testContext;
};

} // namespace testdesk

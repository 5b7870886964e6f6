#pragma once
#include "testdesk/core/TestContext.h"

#include <memory>

class AppContext;
class RowSet;

namespace testdesk {

// The data module of the testing program: it owns the testing context and the list of card sets for
// the life of the program. The connections and the program-wide values live in the AppContext it
// serves.
class Tdm {
  public:
    explicit Tdm(AppContext& ctx);
    ~Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    AppContext& app() const { return m_ctx; }
    TestContext& testContext() { return m_testContext; }
    // Every card set of the bank with its number of cards (QCNT), by code; opened by "Выбрать билет".
    RowSet& dstQCardSet() const { return *m_cardSets; }

  private:
    AppContext& m_ctx;
    TestContext m_testContext;
    std::unique_ptr<RowSet> m_cardSets;
};

} // namespace testdesk

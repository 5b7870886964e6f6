#pragma once
#include <memory>

class AppContext;
class RowSet;
namespace db {
class Transaction;
}

namespace studydesk {

// The data module of the self-study program: the lists of programmes and card sets that the choosers
// show, and the programme chosen last. The program only reads the question bank: from the moment the
// module exists every transaction of the bank's connection is read-only, so the server itself refuses
// any write.
class Tdm {
  public:
    explicit Tdm(AppContext& ctx);
    ~Tdm();
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    AppContext& app() const { return m_ctx; }
    // The bank's default transaction; a closed connection is opened first, without the checks of
    // ConnectDB. Throws db::Error when it cannot be opened.
    db::Transaction& bank();

    // Every programme with its number of questions (QCNT), by number.
    RowSet& dstProg() const { return *m_prog; }
    // Every card set with its number of cards (QCNT), by code.
    RowSet& dstQCardSet() const { return *m_cardSets; }

    // The programme chosen last; the learning browser reads it when it is created.
    int SelProgCode = 0;
    int SelProgLevel = 0;

  private:
    AppContext& m_ctx;
    std::unique_ptr<RowSet> m_prog;
    std::unique_ptr<RowSet> m_cardSets;
};

} // namespace studydesk

#pragma once
#include "bankcraft/ui/BankList.h"
#include "protocols/ModalRunner.h"

namespace bankcraft {

// "Комплекты билетов": the card sets over the data module's list, named in place under the navigator,
// with their number of cards. "Изменить" opens the card editor of the current set; the numbers of
// cards are read again when it closes.
class TfmQCardSet : public BankList {
    Q_OBJECT
  public:
    // Throws db::Error when the list cannot be read.
    TfmQCardSet(Tdm& dm, QWidget* parent = nullptr);

    // How the card editor (and what it opens) is shown; modal by default.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }

    // "Изменить": a set still being typed is saved first.
    void editClicked();

  private:
    ModalRunner m_runner;
};

} // namespace bankcraft

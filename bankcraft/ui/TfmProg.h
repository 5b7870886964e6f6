#pragma once
#include "bankcraft/ui/BankList.h"

namespace bankcraft {

// "Справочник программ обучения": the bank's programmes over the data module's programme list, of
// every level (those below the current level grey and read-only).
class TfmProg : public BankList {
    Q_OBJECT
  public:
    // Throws db::Error when the list cannot be read.
    TfmProg(Tdm& dm, QWidget* parent = nullptr);
};

} // namespace bankcraft

#pragma once
#include "bankcraft/ui/BankList.h"

namespace bankcraft {

// "Справочник тем": the topics of the bank over the data module's topic list.
class TfmTemaList : public BankList {
    Q_OBJECT
  public:
    // Throws db::Error when the list cannot be read.
    TfmTemaList(Tdm& dm, QWidget* parent = nullptr);
};

} // namespace bankcraft

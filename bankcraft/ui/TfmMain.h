#pragma once
#include "TfmMainBase.h"

namespace bankcraft {

// The designer's main window: the title banner, "Выход" and the menus "Файл", "Настройки" and "?".
class TfmMain : public TfmMainBase {
    Q_OBJECT
  public:
    explicit TfmMain(AppContext& ctx, QWidget* parent = nullptr);
};

} // namespace bankcraft

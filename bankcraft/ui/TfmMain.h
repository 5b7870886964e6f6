#pragma once
#include "TfmMainBase.h"
#include "protocols/ModalRunner.h"

namespace bankcraft {

// The designer's main window: the title banner, "Протоколы", "Выход" and the menus "Файл",
// "Настройки" and "?".
class TfmMain : public TfmMainBase {
    Q_OBJECT
  public:
    explicit TfmMain(AppContext& ctx, QWidget* parent = nullptr);
    // How the windows opened from here are shown modally; tests pass one that does not block.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }

  private:
    ModalRunner m_runner;
};

} // namespace bankcraft

#pragma once
#include "TfmPathBase.h"

// The library path dialog: "Тест" opens the library browser on the catalogue named in the edit and
// makes it the program's catalogue until the program ends.
class TfmViewLibrary : public TfmPathBase {
    Q_OBJECT
  public:
    explicit TfmViewLibrary(AppContext& ctx, QWidget* parent = nullptr);

  protected:
    void test() override;
};

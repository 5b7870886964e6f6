#pragma once
#include "TfmPathBase.h"

// The picture path dialog: "Тест" shows the picture named in the edit, makes its folder the
// program's picture folder and records the file in the configuration file.
class TfmViewPicture : public TfmPathBase {
    Q_OBJECT
  public:
    explicit TfmViewPicture(AppContext& ctx, QWidget* parent = nullptr);

  protected:
    void test() override;
};

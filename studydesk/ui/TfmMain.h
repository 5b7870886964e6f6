#pragma once
#include "TfmMainBase.h"

namespace studydesk {

// The self-study program's main window. "Обучение" needs the question bank checked; "Изучение
// билетов" opens its list directly, which connects by itself.
class TfmMain : public TfmMainBase {
    Q_OBJECT
  public:
    explicit TfmMain(AppContext& ctx, QWidget* parent = nullptr);

  signals:
    void learnRequested();
    void cardStudyRequested();

  private:
    void learn();
};

} // namespace studydesk

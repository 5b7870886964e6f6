#pragma once
#include "studydesk/ui/StudyPicker.h"

namespace studydesk {

// "Выбор комплекта билетов": the card sets with their number of cards. "Выбрать" opens card study on
// the current set; the chooser stays open, so that another set can be chosen afterwards.
class TfmQCardSet : public StudyPicker {
    Q_OBJECT
  public:
    // Shows the data module's card-set list, which the caller opens.
    TfmQCardSet(Tdm& dm, ModalRunner runner, QWidget* parent = nullptr);

    // The open chooser, if any: there is at most one.
    static TfmQCardSet* instance();

  private:
    void choose() override;
};

} // namespace studydesk

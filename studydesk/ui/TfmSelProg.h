#pragma once
#include "studydesk/ui/StudyPicker.h"

namespace studydesk {

// "Выбор программы обучения": every programme with its number of questions. "Выбрать" opens the
// learning browser on the current programme (one without questions is refused) and, when the
// browser closes, closes the chooser too.
class TfmSelProg : public StudyPicker {
    Q_OBJECT
  public:
    // Opens the data module's programme list; throws db::Error when the bank cannot be read.
    TfmSelProg(Tdm& dm, ModalRunner runner, QWidget* parent = nullptr);

    // The open chooser, if any: there is at most one.
    static TfmSelProg* instance();

  private:
    void choose() override;
};

} // namespace studydesk

#pragma once
#include "TfmMainBase.h"
#include "protocols/ModalRunner.h"

namespace studydesk {

class Tdm;

// The self-study program's main window. "Обучение" needs the question bank checked and then opens
// the programme chooser; "Изучение билетов" opens the card-set chooser on its list, which connects
// by itself.
class TfmMain : public TfmMainBase {
    Q_OBJECT
  public:
    TfmMain(AppContext& ctx, Tdm& dm, QWidget* parent = nullptr);

    // How the windows opened from here (and the ones they open) are shown: modal by default; tests
    // set a runner that drives the window and closes it.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }

  signals:
    void learnRequested();
    void cardStudyRequested();

  private:
    void learn();
    void showProgrammes();
    void showCardSets();

    Tdm& m_dm;
    ModalRunner m_runner;
};

} // namespace studydesk

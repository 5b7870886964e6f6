#pragma once
#include "TfmMainBase.h"

namespace testdesk {

class Tdm;

// The testing program's main window. Each action first makes sure of the connections it needs
// (a failed check shows its one message and the action stops) and then asks for its window.
class TfmMain : public TfmMainBase {
    Q_OBJECT
  public:
    TfmMain(AppContext& ctx, Tdm& dm, QWidget* parent = nullptr);

  signals:
    void compositionRequested();
    void savedTestsRequested();
    void cardSetsRequested();
    void protocolsRequested();
    void personnelRequested();
    void testTypesRequested();

  private:
    void makeTest();
    // Emits `request` when the question bank is usable.
    void withBank(void (TfmMain::*request)());

    Tdm& m_dm;
};

} // namespace testdesk

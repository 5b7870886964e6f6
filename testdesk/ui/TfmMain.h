#pragma once
#include "TfmMainBase.h"
#include "protocols/ModalRunner.h"

#include <functional>

namespace testdesk {

class Tdm;
class TfmLessons;

// The testing program's main window. Each action first makes sure of the connections it needs
// (a failed check shows its one message and the action stops) and then asks for its window; the
// testing types and the personnel directory it opens itself.
class TfmMain : public TfmMainBase {
    Q_OBJECT
  public:
    TfmMain(AppContext& ctx, Tdm& dm, QWidget* parent = nullptr);

    // How the windows opened from here are shown: modal by default; tests set a runner that drives
    // the window and closes it.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }

    // The choices of the testing context, each made in its window shown modally over `parent`;
    // closing a window without choosing leaves the context as it was. The composition and card
    // windows make their choices through these too.
    void chooseTestType(QWidget* parent);
    void choosePerson(QWidget* parent);
    void chooseProgramme(QWidget* parent);

    // At start: the runs of this user that have no protocol yet (finished and left for later, or cut
    // short by a crash) are offered in the list of unrecorded protocols. Nothing is shown without one.
    void offerUnrecordedRuns();
    // "Незаписанные протоколы": the list, whether or not it has rows.
    void showUnrecordedRuns();

  signals:
    void compositionRequested();
    void savedTestsRequested();
    void cardSetsRequested();
    void protocolsRequested();
    void personnelRequested();
    void testTypesRequested();
    void dueListRequested();

  private:
    void makeTest();
    // "Выбрать билет": the bank and the protocols are made sure of, then the card window is shown.
    void chooseCard();
    // The card window "Выбор комплекта билетов" over the card-set list, read now.
    void showCardSets();
    // The composition window "Формирование теста", created on first use and reused while it exists.
    void showComposition();
    TfmLessons* compositionWindow();
    // "Выбрать тест": the saved tests; the one chosen is loaded into the composition window.
    void showSavedTests();
    // Emits `request` when the question bank is usable.
    void withBank(void (TfmMain::*request)());
    // Creates a window (a failure to read its database is reported and opens nothing), shows it
    // modally and makes sure it is gone afterwards.
    void showModal(const std::function<QDialog*()>& make);

    Tdm& m_dm;
    ModalRunner m_runner;
};

} // namespace testdesk

/*
 * Wires the main window's buttons and menu items to connection checks, and each resulting request
 * signal to a slot that opens its window. Every window is created by a factory passed to
 * showModal, which hands it to showCreated with m_runner and the message service. Picker windows
 * edit a local copy of one choice through a pointer, and the copy is then written back into the
 * testing context held by Tdm. The composition window is one shared instance, while the
 * unrecorded-runs and personnel lists are raised if already open instead of opened again.
 */
#include "testdesk/ui/TfmMain.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "DbError.h"
#include "MessageService.h"
#include "RowSet.h"
#include "protocols/TfmDueList.h"
#include "protocols/TfmPersList.h"
#include "protocols/TfmProtList.h"
#include "testdesk/core/ContextChoices.h"
#include "testdesk/core/RunJournal.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmLessons.h"
#include "testdesk/ui/TfmProgList.h"
#include "testdesk/ui/TfmQCardSet.h"
#include "testdesk/ui/TfmRunList.h"
#include "testdesk/ui/TfmTaskList.h"
#include "testdesk/ui/TfmTestType.h"

#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace testdesk {

TfmMain::TfmMain(AppContext& ctx, Tdm& dm, QWidget* parent)
    : TfmMainBase(ctx,
                  {Setting::DbBank, Setting::DbPerson, Setting::DbProt, Setting::Library, Setting::Pictures},
                  parent),
      m_dm(dm) {
    // Most actions that need only the bank go through withBank, which emits their request signal
    // once ensureConnected succeeds; the signals are tied to the window-showing slots at the end
    // of this constructor.
    connect(addButton(QStringLiteral("bMakeTest"), QStringLiteral("Тестирование")), &QPushButton::clicked,
            this, &TfmMain::makeTest);
    connect(addButton(QStringLiteral("bSelectTest"), QStringLiteral("Выбрать тест")), &QPushButton::clicked,
            this, [this] { withBank(&TfmMain::savedTestsRequested); });
    connect(addButton(QStringLiteral("bSelectQCardSet"), QStringLiteral("Выбрать билет")),
            &QPushButton::clicked, this, &TfmMain::chooseCard);
    connect(addButton(QStringLiteral("bProt"), QStringLiteral("Протоколы")), &QPushButton::clicked, this,
            [this] { withBank(&TfmMain::protocolsRequested); });
    connect(addButton(QStringLiteral("bLib"), QStringLiteral("Библиотека")), &QPushButton::clicked, this,
            &TfmMain::openLibrary);

    QMenu* lists = addMenuBeforeSettings(QStringLiteral("nLists"), QStringLiteral("Справочники"));
    connect(addMenuAction(lists, QStringLiteral("nPers"), QStringLiteral("Сотрудники")), &QAction::triggered,
            this, [this] { withBank(&TfmMain::personnelRequested); });
    connect(addMenuAction(lists, QStringLiteral("nTestType"), QStringLiteral("Типы тестирования")),
            &QAction::triggered, this, [this] { withBank(&TfmMain::testTypesRequested); });
    // Read from the protocols alone: no question bank is needed.
    connect(addMenuAction(lists, QStringLiteral("nDueList"), QStringLiteral("Сроки проверки знаний")),
            &QAction::triggered, this, [this] {
                if (ensureConnected(context(), DbKind::Prot))
                    emit dueListRequested();
            });
    QMenu* runs = addMenuBeforeSettings(QStringLiteral("nProtocols"), QStringLiteral("Протоколы"));
    connect(addMenuAction(runs, QStringLiteral("nUnrecorded"), QStringLiteral("Незаписанные протоколы")),
            &QAction::triggered, this, &TfmMain::showUnrecordedRuns);
    // The request signals meet their windows only here, so a handler emitted by the buttons above
    // opens nothing without these connections.
    connect(this, &TfmMain::compositionRequested, this, &TfmMain::showComposition);
    connect(this, &TfmMain::savedTestsRequested, this, &TfmMain::showSavedTests);
    connect(this, &TfmMain::cardSetsRequested, this, &TfmMain::showCardSets);
    connect(this, &TfmMain::personnelRequested, this, [this] { choosePerson(this); });
    connect(this, &TfmMain::testTypesRequested, this, [this] { chooseTestType(this); });
    connect(this, &TfmMain::dueListRequested, this,
            [this] { protocols::TfmDueList::showList(context(), this, m_runner); });
    connect(this, &TfmMain::protocolsRequested, this,
            [this] { protocols::TfmProtList::showList(context(), this, m_runner); });
}

void TfmMain::makeTest() {
    // The checks run before anything changes, so a failed connection leaves ProgCode as it was;
    // because of short-circuiting, the protocols are not checked when the bank fails.
    if (!ensureConnected(context(), DbKind::Bank) || !ensureConnected(context(), DbKind::Prot))
        return;
    // Every composition starts from an empty programme; testing type and employee are kept.
    m_dm.testContext().ProgCode = 0;
    emit compositionRequested();
}

void TfmMain::chooseCard() {
    // A card test is read from the bank and ends in a protocol: both are made sure of first.
    if (!ensureConnected(context(), DbKind::Bank) || !ensureConnected(context(), DbKind::Prot))
        return;
    emit cardSetsRequested();
}

void TfmMain::showCardSets() {
    // The row set belongs to Tdm and is opened inside the factory, so a read failure is reported
    // by showModal and no card window is created.
    RowSet& sets = m_dm.dstQCardSet();
    showModal([this, &sets] {
        sets.open();
        // The card window gets the test-type and person pickers but an empty programme picker, its
        // third entry.
        auto* window = new TfmQCardSet(context(), m_dm.testContext(), sets,
                                       {[this](QWidget* parent) { chooseTestType(parent); },
                                        [this](QWidget* parent) { choosePerson(parent); },
                                        {}},
                                       this);
        window->setModalRunner(m_runner);
        return window;
    });
}

// The runner is set on every call, so a reused window always takes the current m_runner, including
// one set after the window was first made.
TfmLessons* TfmMain::compositionWindow() {
    TfmLessons* window = TfmLessons::instance();
    if (!window)
        window = new TfmLessons(context(), m_dm.testContext(),
                                {[this](QWidget* parent) { chooseTestType(parent); },
                                 [this](QWidget* parent) { choosePerson(parent); },
                                 [this](QWidget* parent) { chooseProgramme(parent); }},
                                this);
    window->setModalRunner(m_runner);
    return window;
}

void TfmMain::showComposition() {
    showModal([this] {
        TfmLessons* window = compositionWindow();
        window->setWindowTitle(QStringLiteral("Формирование теста"));
        return window;
    });
}

void TfmMain::showSavedTests() {
    showModal([this] {
        // The list receives a factory rather than a window and fetches the composition window
        // through compositionWindow, so it reuses the open instance when there is one.
        auto* list = new TfmTaskList(context(), m_dm.testContext(), [this] { return compositionWindow(); }, this);
        list->setModalRunner(m_runner);
        return list;
    });
}

void TfmMain::offerUnrecordedRuns() {
    if (!RunJournal::pending(RunJournal::defaultDirectory()).isEmpty())
        showUnrecordedRuns();
}

void TfmMain::showUnrecordedRuns() {
    // A second request while the list is open raises that list rather than stacking another modal
    // window over it.
    if (TfmRunList* open = TfmRunList::instance()) {
        open->raise();
        return;
    }
    showModal([this] {
        auto* list = new TfmRunList(context(), m_dm.testContext(), this);
        list->setModalRunner(m_runner);
        return list;
    });
}

// The member pointer names a signal, so a passed check emits it; on failure ensureConnected has
// already reported and nothing is emitted.
void TfmMain::withBank(void (TfmMain::*request)()) {
    if (ensureConnected(context(), DbKind::Bank))
        (this->*request)();
}

void TfmMain::showModal(const std::function<QDialog*()>& make) {
    showCreated(m_runner, context().messages(), make);
}

// The factory captures `type` by reference, which holds because showModal is done with the window
// before the write-back; if the picker leaves `type` untouched, the same value is written back.
void TfmMain::chooseTestType(QWidget* parent) {
    TestingType type = testingTypeOf(m_dm.testContext());
    showModal([&] { return new TfmTestType(context(), TfmTestType::Role::Picker, &type, parent); });
    setTestingType(m_dm.testContext(), type);
}

void TfmMain::choosePerson(QWidget* parent) {
    // Returning early here also skips setEmployee, so the employee in the context stays as it is
    // until the open list finishes.
    if (protocols::TfmPersList* open = protocols::TfmPersList::instance()) {
        open->raise();
        return;
    }
    protocols::EmployeeChoice employee = employeeOf(m_dm.testContext());
    showModal([&] { return new protocols::TfmPersList(context(), &employee, parent); });
    setEmployee(m_dm.testContext(), employee);
}

void TfmMain::chooseProgramme(QWidget* parent) {
    // Same copy, edit and write-back pattern as the other pickers, applied to the programme choice
    // that makeTest resets to zero.
    ProgrammeChoice programme = programmeOf(m_dm.testContext());
    showModal([&] { return new TfmProgList(context(), &programme, parent); });
    setProgramme(m_dm.testContext(), programme);
}

} // namespace testdesk

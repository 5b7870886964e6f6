/*
 * Main window of the self-study program. It adds three buttons to the base window. "Обучение"
 * first makes sure the question bank is connected and then emits learnRequested, which opens the
 * programme chooser. "Изучение билетов" emits cardStudyRequested directly, which opens the
 * card-set chooser. Both choosers are shown through m_runner and reused if one is already open.
 */
#include "studydesk/ui/TfmMain.h"

#include "AppContext.h"
#include "ConnectDB.h"
#include "RowSet.h"
#include "studydesk/core/Tdm.h"
#include "studydesk/ui/StudyWindows.h"
#include "studydesk/ui/TfmQCardSet.h"
#include "studydesk/ui/TfmSelProg.h"

#include <QPushButton>
#include <memory>

namespace studydesk {

TfmMain::TfmMain(AppContext& ctx, Tdm& dm, QWidget* parent)
    : TfmMainBase(ctx, {Setting::DbBank, Setting::Library, Setting::Pictures, Setting::Parameters}, parent),
      m_dm(dm) {
    connect(addButton(QStringLiteral("bLearn"), QStringLiteral("Обучение")), &QPushButton::clicked, this,
            &TfmMain::learn);
    // The click is wired signal to signal, so this button skips the connection check that learn()
    // makes.
    connect(addButton(QStringLiteral("BitBtn1"), QStringLiteral("Изучение билетов")), &QPushButton::clicked,
            this, &TfmMain::cardStudyRequested);
    connect(addButton(QStringLiteral("bLib"), QStringLiteral("Библиотека")), &QPushButton::clicked, this,
            &TfmMain::openLibrary);
    connect(this, &TfmMain::learnRequested, this, &TfmMain::showProgrammes);
    connect(this, &TfmMain::cardStudyRequested, this, &TfmMain::showCardSets);
}

void TfmMain::learn() {
    // learnRequested is emitted only when the connection check passes.
    if (ensureConnected(context(), DbKind::Bank))
        emit learnRequested();
}

void TfmMain::showProgrammes() {
    // An open chooser is shown again rather than a second one being built.
    studywindows::runWindow(context(), m_runner, [this]() -> QDialog* {
        if (TfmSelProg* open = TfmSelProg::instance())
            return open;
        return new TfmSelProg(m_dm, m_runner, this);
    });
}

void TfmMain::showCardSets() {
    studywindows::runWindow(context(), m_runner, [this]() -> QDialog* {
        TfmQCardSet* chooser = TfmQCardSet::instance();
        // The unique_ptr owns a newly built chooser until the bank and the list have opened. If
        // either throws, that chooser is deleted, while an already open one is left alone.
        std::unique_ptr<TfmQCardSet> created;
        if (!chooser) {
            created = std::make_unique<TfmQCardSet>(m_dm, m_runner, this);
            chooser = created.get();
        }
        // The list opens the connection itself when it is closed, without the checks of "Обучение".
        m_dm.bank();
        m_dm.dstQCardSet().open();
        // Ownership passes to the Qt parent once nothing more can throw.
        created.release();
        return chooser;
    });
}

} // namespace studydesk

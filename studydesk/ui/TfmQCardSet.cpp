/*
 * Card-set chooser. It is a StudyPicker over the data module's card-set list with code, name and
 * card-count columns. Its choose() opens the card-study window on the current set and titles it
 * with the set's name. A new study window belongs to the chooser, and an open one is reused.
 */
#include "studydesk/ui/TfmQCardSet.h"

#include "RowSet.h"
#include "studydesk/core/Tdm.h"
#include "studydesk/ui/StudyWindows.h"
#include "studydesk/ui/TfmLearnQCard.h"

#include <QPointer>
#include <memory>

namespace studydesk {

namespace {

// Cleared automatically when the chooser is deleted, so instance() then returns null.
QPointer<TfmQCardSet> g_instance;

QList<GridColumn> cardSetColumns() {
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {{QStringLiteral("QCARDSETCODE"), QStringLiteral("Код"), 60, right, false, {}},
            {QStringLiteral("QCARDSETNAME"),
             QStringLiteral("Комплект"),
             0,
             Qt::AlignLeft | Qt::AlignVCenter,
             false,
             {}},
            {QStringLiteral("QCNT"), QStringLiteral("Билетов"), 60, right, false, {}}};
}

} // namespace

TfmQCardSet::TfmQCardSet(Tdm& dm, ModalRunner runner, QWidget* parent)
    : StudyPicker(dm, dm.dstQCardSet(),
                  {QStringLiteral("TfmQCardSet"), QStringLiteral("Выбор комплекта билетов"),
                   QStringLiteral("dxQCardSet"), QStringLiteral("navQCardSet")},
                  cardSetColumns(), SearchInstance::CardSets, std::move(runner), parent) {
    resize(560, 400);
    g_instance = this;
}

TfmQCardSet* TfmQCardSet::instance() {
    return g_instance.data();
}

// Code and name are read before the study window runs. The lambda captures them by reference while
// they are still alive.
void TfmQCardSet::choose() {
    // With no set in the list the window opens on no set: no cards.
    const db::Row& set = rows().current();
    // An empty list gives a null code and an empty name, so the title is just "Обучение. ".
    const QVariant code = set.count() ? set.value(QStringLiteral("QCARDSETCODE")) : QVariant();
    const QString name = set.count() ? set.text(QStringLiteral("QCARDSETNAME")) : QString();
    studywindows::runWindow(dm().app(), runner(), [&]() -> QDialog* {
        TfmLearnQCard* study = TfmLearnQCard::instance();
        // A newly built study window is deleted if open() throws db::Error. A reused one stays as
        // it was.
        std::unique_ptr<TfmLearnQCard> created;
        if (!study) {
            created = std::make_unique<TfmLearnQCard>(dm(), this);
            study = created.get();
        }
        study->setWindowTitle(QStringLiteral("Обучение. ") + name);
        study->open(code);
        // Released only after open() succeeded; the chooser, as its parent, owns it from then on.
        created.release();
        return study;
    });
}

} // namespace studydesk

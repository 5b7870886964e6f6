/*
 * Card set list built on BankList: code, in-place name and card count, with no level column and
 * the card-set search. "Изменить" is enabled while the list has rows or a new set is being
 * inserted. Clicking it posts any pending edit, stores the current set's code in SelQCardSetCode
 * and shows TfmQCard through the runner. Afterwards it refreshes the list so the card counts
 * reflect the editor's work.
 */
#include "bankcraft/ui/TfmQCardSet.h"

#include "DataGrid.h"
#include "DbError.h"
#include "MessageService.h"
#include "ListEditing.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/BankColumns.h"
#include "bankcraft/ui/TfmQCard.h"

#include <QPushButton>

namespace bankcraft {

TfmQCardSet::TfmQCardSet(Tdm& dm, QWidget* parent)
    : BankList(dm, dm.dstQCardSet(),
               {QStringLiteral("TfmQCardSet"),
                QStringLiteral("Комплекты билетов"),
                QStringLiteral("dxQCardSet"),
                QStringLiteral("navQCardSet"),
                {columns::number(QStringLiteral("QCARDSETCODE"), QStringLiteral("Код"), 60),
                 {QStringLiteral("QCARDSETNAME"), QStringLiteral("Комплект"), 560, Qt::AlignLeft | Qt::AlignVCenter,
                  true, {}},
                 columns::number(QStringLiteral("QCNT"), QStringLiteral("Билетов"), 70)},
                QStringLiteral("QCARDSETNAME"),
                {}, // card sets have no level
                SearchInstance::CardSets},
               parent) {
    setMinimumSize(800, 565);
    resize(800, 565);
    QPushButton* edit = addButton(QStringLiteral("bEdit"), QStringLiteral("Изменить"));
    connect(edit, &QPushButton::clicked, this, &TfmQCardSet::editClicked);
    // Insert state counts as well, so a set that is still being typed can be opened. editClicked
    // posts it before anything else.
    const auto enable = [this, edit] { edit->setEnabled(!rows().isEmpty() || rows().state() == RowSet::State::Insert); };
    connect(&rows(), &RowSet::rowsReset, edit, enable);
    connect(&rows(), &RowSet::stateChanged, edit, enable);
    // Sets the starting state, which the signals alone would not.
    enable();
}

void TfmQCardSet::editClicked() {
    closeOpenCell(grid(), true);
    // If posting the pending row fails, the editor is not opened.
    if (rows().isEditing() && !rows().post())
        return;
    if (rows().isEmpty())
        return;
    // The row is held by value, so its name is still at hand inside the factory below.
    const db::Row set = rows().current();
    // Must be set before TfmQCard is constructed, because its editor reads this code there.
    m_dm.SelQCardSetCode = set.integer(QStringLiteral("QCARDSETCODE"));
    showCreated(m_runner, m_dm.messages(), [&] {
        auto* editor = new TfmQCard(m_dm, set.text(QStringLiteral("QCARDSETNAME")), this);
        // Passes the runner on, so the print preview is shown the same way as the card editor.
        editor->setModalRunner(m_runner);
        return editor;
    });
    // The set's number of cards changes with the editor's work.
    try {
        // Errors from refreshing are reported in a message and go no further.
        if (rows().isOpen())
            rows().refresh();
    } catch (const db::Error& e) {
        m_dm.messages().error(QStringLiteral("Ошибка"), e.message());
    }
}

} // namespace bankcraft

/*
 * A modal, fixed-size dialog that shows the data module's current access level in a read-only
 * field and an editable copy below it. "Установить" hands the typed text to AccessLevel::set
 * together with a callback that writes the level through the data module, and the dialog is
 * accepted only when that call returns true. "Отмена" rejects without touching the bank. Whenever
 * the window becomes active, the edit field takes focus with its text selected, so typing replaces
 * the old value.
 */
#include "bankcraft/ui/TfmSetDBLevel.h"

#include "DbError.h"
#include "MessageService.h"
#include "bankcraft/core/AccessLevel.h"
#include "bankcraft/core/Tdm.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bankcraft {

TfmSetDBLevel::TfmSetDBLevel(Tdm& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("TfmSetDBLevel"));
    setWindowTitle(leveltext::Caption);
    setModal(true);
    setFixedSize(350, 190);

    // Both fields start from the level read once here; the read-only field does not follow later
    // changes.
    const QString current = QString::number(dm.curLevel());
    auto* edLevel = new QLineEdit(current, this);
    edLevel->setObjectName(QStringLiteral("edLevel"));
    edLevel->setReadOnly(true);
    m_edSetLevel = new QLineEdit(current, this);
    m_edSetLevel->setObjectName(QStringLiteral("edSetLevel"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Текущий уровень доступа:"), edLevel);
    form->addRow(QStringLiteral("Установить уровень доступа:"), m_edSetLevel);

    auto* set = new QPushButton(QStringLiteral("Установить"), this);
    set->setObjectName(QStringLiteral("bSet"));
    set->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    connect(set, &QPushButton::clicked, this, &TfmSetDBLevel::setClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(set);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
}

bool TfmSetDBLevel::event(QEvent* event) {
    // WindowActivate arrives on every activation, not just the first show, so coming back to the
    // dialog selects the entry again; the event still goes on to QDialog for its normal handling.
    if (event->type() == QEvent::WindowActivate) {
        m_edSetLevel->setFocus();
        m_edSetLevel->selectAll();
    }
    return QDialog::event(event);
}

void TfmSetDBLevel::setClicked() {
    // The raw text goes to AccessLevel::set, and the lambda is the only way a new level reaches
    // the bank. When set returns false, the dialog stays open with the entry as typed.
    if (AccessLevel::set(m_dm.app(), m_edSetLevel->text(), [this](int level) { m_dm.writeCurLevel(level); }))
        accept();
}

} // namespace bankcraft

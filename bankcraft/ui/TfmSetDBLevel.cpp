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
    if (event->type() == QEvent::WindowActivate) {
        m_edSetLevel->setFocus();
        m_edSetLevel->selectAll();
    }
    return QDialog::event(event);
}

void TfmSetDBLevel::setClicked() {
    MessageService& messages = m_dm.messages();
    const QString attention = QStringLiteral("Внимание");
    const LevelEntry entry = parseLevelEntry(m_edSetLevel->text());
    switch (entry.kind) {
    case LevelEntry::Kind::Empty:
        return;
    case LevelEntry::Kind::NotInteger:
        messages.information(attention, leveltext::NotInteger);
        return;
    case LevelEntry::Kind::Negative:
        messages.information(attention, leveltext::Negative);
        return;
    case LevelEntry::Kind::Valid:
        break;
    }
    try {
        m_dm.writeCurLevel(entry.level);
    } catch (const db::Error&) {
        messages.error(attention, leveltext::WriteFailed);
        return;
    }
    messages.information(attention, leveltext::Set);
    accept();
}

} // namespace bankcraft

/*
 * Asks for a search line in a small fixed-size modal dialog centred on the screen. Enter and
 * Escape are caught by an event filter on the edit and act when the key is released. findClicked
 * stores the text and accepts only when the edit is not empty. ask() wraps the whole run and
 * returns the stored text, which stays empty unless the dialog was accepted.
 */
#include "TfmFind.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfmFind::TfmFind(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Поиск"));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("Введите строку поиска:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edCode"));
    label->setBuddy(m_edit);
    auto* find = new QPushButton(QStringLiteral("Найти"), this);
    find->setObjectName(QStringLiteral("bFind"));
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    // Enter and Escape act when released in the edit, not through a default button.
    for (QPushButton* b : {find, cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(find);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addStretch();
    layout->addLayout(buttons);

    setFixedSize(230, 150);
    // The size is fixed first so that rect() is final here. The dialog is centred on the parent's
    // screen, or on the primary screen when there is no parent.
    if (const QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    // The filter sees the edit's key events before the edit and the dialog do.
    m_edit->installEventFilter(this);
    connect(find, &QPushButton::clicked, this, &TfmFind::findClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// m_searchText is set only in findClicked, so a rejected dialog returns an empty string.
QString TfmFind::ask(QWidget* parent) {
    TfmFind dialog(parent);
    dialog.exec();
    return dialog.searchText();
}

void TfmFind::findClicked() {
    // Find with an empty edit does nothing and the dialog stays open.
    if (m_edit->text().isEmpty())
        return;
    m_searchText = m_edit->text();
    accept();
}

bool TfmFind::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter || key == Qt::Key_Escape) {
            // Both press and release are consumed, and only the release acts. The press never
            // reaches the dialog's own Escape handling.
            if (event->type() == QEvent::KeyRelease) {
                if (enter)
                    findClicked();
                else
                    reject();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

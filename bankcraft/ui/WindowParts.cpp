/*
 * Two helpers that give the designer's list windows one setup: named, titled, modal, deleted on
 * close, sized, with the maximize button optional, and buttons that never become the default that
 * Enter presses.
 */
#include "bankcraft/ui/WindowParts.h"

#include <QDialog>
#include <QPushButton>

namespace bankcraft {

void setUpWindow(QDialog* window, const QString& name, const QString& caption, QSize size, bool maximizable) {
    window->setObjectName(name);
    window->setWindowTitle(caption);
    window->setModal(true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, maximizable);
    window->resize(size);
}

QPushButton* windowButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace bankcraft

#include "ViewerWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ViewerWindow {

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void bringToFront(QWidget* window, bool normalSize) {
    if (normalSize)
        window->showNormal();
    else if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget* ownerOf(QWidget* opener) {
    return opener ? opener->window() : nullptr;
}

} // namespace ViewerWindow

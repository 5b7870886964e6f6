/*
 * Helpers for the program's non-modal windows: placing them on the screen, bringing them forward,
 * finding their owner and adding tool bar buttons. Placement works on frame geometry within the
 * screen's available area, falling back to the primary screen.
 */
#include "ViewerWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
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

// Example: a 1920-wide area with the owner at x 0..1199 gives leftRoom 0 and rightRoom 720. least
// is min(360, 640) = 360, so room is 720. An 800-wide window with a 2-pixel frame becomes 720 wide
// and is placed at x = 1200. When the owner fills the screen, room becomes least, and the viewer
// covers the owner's right edge by 360 pixels.
void placeBeside(QWidget* window, QWidget* opener) {
    QWidget* owner = opener ? opener->window() : nullptr;
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!owner || !screen) {
        centreOnScreen(window);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QRect taken = owner->frameGeometry().intersected(area);
    const int leftRoom = taken.left() - area.left();
    const int rightRoom = area.right() - taken.right();
    // The viewer's frame is not known before it is shown: the opener's, drawn by the same window
    // manager, stands for it.
    const QSize frame = owner->frameGeometry().size() - owner->size();
    // A viewer narrower than this is of no use; then it overlaps the opener's edge instead.
    const int least = qMin(360, area.width() / 3);
    const bool right = rightRoom >= leftRoom;
    const int room = qMax(right ? rightRoom : leftRoom, least);
    const int width = qMin(window->width() + frame.width(), room);
    const int height = qMin(window->height() + frame.height(), area.height());
    window->resize(width - frame.width(), height - frame.height());
    const int x = right ? area.right() + 1 - room : area.left() + room - width;
    // The top follows the owner but is kept inside the area, so a tall window is pushed up rather
    // than running off the bottom.
    const int y = qBound(area.top(), taken.top(), area.bottom() + 1 - height);
    window->move(x, y);
}

void bringToFront(QWidget* window, bool normalSize) {
    // Without normalSize, only the minimised flag is cleared, so a maximised window stays
    // maximised.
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

QToolButton* addToolButton(QToolBar* bar, const char* name, const QString& hint, const QIcon& icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setText(hint);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

} // namespace ViewerWindow

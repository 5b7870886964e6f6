#pragma once
class QIcon;
class QString;
class QToolBar;
class QToolButton;
class QWidget;

// What the library browser and the picture viewer share as non-modal windows of their own.
namespace ViewerWindow {
// Places the window in the middle of its screen.
void centreOnScreen(QWidget* window);
// Places the window beside `opener`'s window, on the side with more room on the screen, narrowed to
// that room so it leaves the opener uncovered (when the opener fills the screen, it takes the part of
// the screen that the wider side leaves). Without an opener it goes to the middle of the screen.
void placeBeside(QWidget* window, QWidget* opener);
// Shows the window without blocking and brings it to the front; `normalSize` also restores it from
// minimised or maximised.
void bringToFront(QWidget* window, bool normalSize = false);
// The window that owns a viewer opened from `opener`: the window `opener` belongs to.
QWidget* ownerOf(QWidget* opener);
// A button of a viewer's tool bar that shows only its picture and is known by its hint.
QToolButton* addToolButton(QToolBar* bar, const char* name, const QString& hint, const QIcon& icon);
} // namespace ViewerWindow

#pragma once
class QWidget;

// What the library browser and the picture viewer share as non-modal windows of their own.
namespace ViewerWindow {
// Places the window in the middle of its screen.
void centreOnScreen(QWidget* window);
// Shows the window without blocking and brings it to the front; `normalSize` also restores it from
// minimised or maximised.
void bringToFront(QWidget* window, bool normalSize = false);
// The window that owns a viewer opened from `opener`: the window `opener` belongs to.
QWidget* ownerOf(QWidget* opener);
} // namespace ViewerWindow

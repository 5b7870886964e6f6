#pragma once
#include <QDialog>
#include <functional>

// How a window shows another one modally: QDialog::exec unless a runner is set. Tests set a runner
// that drives the shown window and closes it, so nothing blocks.
using ModalRunner = std::function<int(QDialog& dialog)>;

inline int runModal(const ModalRunner& runner, QDialog& dialog) {
    return runner ? runner(dialog) : dialog.exec();
}

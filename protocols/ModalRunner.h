#pragma once
#include "DbError.h"
#include "MessageService.h"

#include <QDialog>
#include <QPointer>
#include <functional>

// How a window shows another one modally: QDialog::exec unless a runner is set. Tests set a runner
// that drives the shown window and closes it, so nothing blocks.
using ModalRunner = std::function<int(QDialog& dialog)>;

inline int runModal(const ModalRunner& runner, QDialog& dialog) {
    return runner ? runner(dialog) : dialog.exec();
}

// Makes a window, shows it modally and makes sure it is gone afterwards (a runner may return with it
// still open). A database failure while making it is shown as an error and nothing opens; false then.
inline bool showCreated(const ModalRunner& runner, MessageService& messages,
                        const std::function<QDialog*()>& make) {
    QPointer<QDialog> window;
    try {
        window = make();
    } catch (const db::Error& e) {
        messages.error(QStringLiteral("Ошибка"), e.message());
        return false;
    }
    if (!window)
        return false;
    runModal(runner, *window);
    if (window) {
        window->close();
        delete window.data();
    }
    return true;
}

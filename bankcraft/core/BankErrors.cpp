/*
 * Decides whether a refused write is a row conflict and builds and shows the designer's message
 * for it, with a lighter warning for conflicts than for other failures.
 */
#include "bankcraft/core/BankErrors.h"

#include "DbError.h"
#include "MessageService.h"

namespace bankcraft {

namespace {
// Besides the lock and update conflicts of DbError.h, the server names the conflict itself and the
// transaction that holds the row.
constexpr long kUpdateConflictDetail = 335544451;
constexpr long kConcurrentTransaction = 335544878;
} // namespace

// True when the error carries any one of four conflict codes: the two from DbError.h or the two
// detail codes above.
bool isConflict(const db::Error& error) {
    for (long code : {db::codes::LockConflict, db::codes::UpdateConflict, kUpdateConflictDetail,
                      kConcurrentTransaction})
        if (error.hasCode(code))
            return true;
    return false;
}

QString writeFailureText(const db::Error& error) {
    const QString head =
        isConflict(error)
            ? QStringLiteral("Эту запись сейчас изменяет другой пользователь. Изменение не сохранено, "
                             "повторите его позже.")
            : QStringLiteral("Изменение не сохранено в базе данных.");
    // The head sentence, CR LF, then the server's text unchanged.
    return head + QStringLiteral("\r\n") + error.message();
}

// Both branches show the same text; only the title and the icon differ.
void reportWriteFailure(MessageService& messages, const db::Error& error) {
    if (isConflict(error))
        messages.show(QStringLiteral("Внимание"), writeFailureText(error), MessageService::Icon::Warning);
    else
        messages.show(QStringLiteral("Ошибка"), writeFailureText(error), MessageService::Icon::Error);
}

} // namespace bankcraft

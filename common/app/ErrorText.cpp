/*
 * Turns a database error's failure kind into a fixed Russian first line and joins it to the
 * error's own text. ConnectDB uses an empty headline to choose between a server-error message and
 * a version message.
 */
#include "ErrorText.h"

#include "DbError.h"

namespace errortext {

QString headline(const db::Error& error) {
    switch (error.failure()) {
    case db::Failure::FileNotFound:
        return QStringLiteral("Файл базы данных не найден.");
    case db::Failure::FileAccessDenied:
        return QStringLiteral("Нет доступа к файлу базы данных.");
    case db::Failure::NotADatabase:
        return QStringLiteral("Файл не является базой данных.");
    case db::Failure::Damaged:
        return QStringLiteral("База данных повреждена.");
    case db::Failure::LoginRefused:
        return QStringLiteral("Неверное имя пользователя или пароль.");
    case db::Failure::ServerUnreachable:
        return QStringLiteral("Сервер базы данных недоступен.");
    case db::Failure::ConnectionLost:
        return QStringLiteral("Связь с базой данных потеряна. Следующее действие подключится к ней заново.");
    // Other falls through to the empty result, so describe then returns the server's text alone.
    case db::Failure::Other:
        break;
    }
    return {};
}

QString describe(const db::Error& error) {
    const QString first = headline(error);
    return first.isEmpty() ? error.message() : first + QStringLiteral("\r\n") + error.message();
}

} // namespace errortext

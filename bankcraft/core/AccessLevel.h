#pragma once
#include <QString>
#include <functional>
#include <optional>

class AppContext;
namespace db {
class Connection;
}

namespace bankcraft {

namespace leveltext {
inline const QString Caption = QStringLiteral("Уровень доступа к БД");
inline const QString NotInteger = QStringLiteral("Введите новый уровень доступа (целое положительное число)");
inline const QString Negative = QStringLiteral("Уровень доступа не может быть меньше нуля");
inline const QString Set = QStringLiteral("Новый уровень доступа установлен");
inline const QString WriteFailed = QStringLiteral("Не удалось записать новое значение уровня доступа в БД");
// Followed by the level in decimal.
inline const QString Current = QStringLiteral("Текущий уровень доступа к базе данных -- ");
} // namespace leveltext

// The bank's access level ("уровень доступа", SYS "CurLevel"): how a new level is read from what
// the user typed, how it is written, and the level kept in SYS.
namespace AccessLevel {

enum class Input { Empty, NotInteger, Negative, Valid };
struct Parsed {
    Input input = Input::Empty;
    int level = 0;
};

// What the user typed for the new level, leading blanks removed: nothing left, no decimal integer
// ("abc", "2.5", "7 "), a negative one, or a level.
Parsed parse(const QString& typed);

// The level held in a SYS "CurLevel" content: a decimal integer of 0 or more, blanks around it
// allowed; nothing for any other content.
std::optional<int> fromContent(const QString& content);

// Writes the level into the bank's SYS row in a transaction of its own, rolled back when the write
// fails. A bank without the CurLevel row is a failure too, not a level silently left unwritten.
// Throws db::Error.
void write(db::Connection& bank, int level);

// The rule of "Установить": an empty entry does nothing; a wrong one is refused with its message;
// a good one is written to the bank, becomes the program's CurLevel and is confirmed. A failed write
// is reported and keeps the old level. True when the level was set. `writer` replaces the plain
// write (the designer's data module writes through its own transaction and tells its windows).
bool set(AppContext& ctx, const QString& typed, const std::function<void(int level)>& writer = {});

} // namespace AccessLevel

} // namespace bankcraft

#pragma once
#include <QString>

namespace bankcraft {

// The access level as the designer types it: leading blanks are skipped, then the whole rest must be
// a decimal integer (an optional sign and digits) of 0 or more.
struct LevelEntry {
    enum class Kind { Empty, NotInteger, Negative, Valid };
    Kind kind = Kind::Empty;
    int level = 0;
};
LevelEntry parseLevelEntry(const QString& text);

namespace leveltext {
inline const QString Caption = QStringLiteral("Уровень доступа к БД");
inline const QString NotInteger = QStringLiteral("Введите новый уровень доступа (целое положительное число)");
inline const QString Negative = QStringLiteral("Уровень доступа не может быть меньше нуля");
inline const QString Set = QStringLiteral("Новый уровень доступа установлен");
inline const QString WriteFailed = QStringLiteral("Не удалось записать новое значение уровня доступа в БД");
// Followed by the level in decimal.
inline const QString Current = QStringLiteral("Текущий уровень доступа к базе данных -- ");
} // namespace leveltext

} // namespace bankcraft

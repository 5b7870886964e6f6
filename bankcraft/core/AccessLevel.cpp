#include "bankcraft/core/AccessLevel.h"

#include <QRegularExpression>

namespace bankcraft {

LevelEntry parseLevelEntry(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    const QString rest = text.mid(start);
    if (rest.isEmpty())
        return {};
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const int value = integer.match(rest).hasMatch() ? rest.toInt(&ok) : 0;
    if (!ok)
        return {LevelEntry::Kind::NotInteger, 0};
    if (value < 0)
        return {LevelEntry::Kind::Negative, value};
    return {LevelEntry::Kind::Valid, value};
}

} // namespace bankcraft

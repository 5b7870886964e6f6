#pragma once
#include <QByteArray>
#include <QString>

// Windows-1251: the single-byte Cyrillic code page that every text of the system uses in the
// databases, the INI file and the import file.
namespace cp1251 {
QString toUnicode(const QByteArray& bytes);
QString toUnicode(const char* data, qsizetype size);
// Characters outside the code page become '?'.
QByteArray fromUnicode(const QString& text);
} // namespace cp1251

#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class MessageService;
class QWidget;

namespace protocols {

// Tables for a spreadsheet: fields separated by ";", lines ended by CR LF, in Windows-1251, as Russian
// spreadsheet programs open a CSV file by default. A field holding ";", a double quotation mark or a
// line break is put in double quotation marks, those inside doubled.
QByteArray csvText(const QList<QStringList>& lines);

// Writes `bytes` to `file` whole or not at all; false (and "Ошибка" with the reason) when it cannot.
bool writeCsvFile(MessageService& messages, const QString& file, const QByteArray& bytes);

// Asks where to write (proposing `baseName`.csv in `dir`), writes the file and says where it went;
// false when cancelled or not written.
bool saveCsvAs(MessageService& messages, QWidget* parent, const QString& dir, const QString& baseName,
               const QByteArray& bytes);

} // namespace protocols

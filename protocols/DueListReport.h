#pragma once
#include "protocols/DueList.h"

#include <QByteArray>
#include <QStringList>
#include <memory>

class QTextDocument;

namespace protocols {

// The columns of the list, the same on the screen, on paper and in the CSV file.
enum class DueColumn { Fio, Firm, Post, Programme, TestName, LastDate, Result, NextDate, DaysLeft, Count };

QStringList dueCaptions();
// A cell as it is shown: dates the Russian way, the result as the protocol viewer shows it, the days
// left as a whole number (negative when overdue); "не проверялся" in place of the last test of an
// employee never tested.
QString dueCell(const DueRow& row, DueColumn column, const QDate& today);

// What the list shows, in words: "В ближайшие 30 дней; предприятие: Энергосбыт; ФИО содержит «Ив»".
QString dueFilterText(const DueFilter& filter);
// The list's heading: "Сроки проверки знаний на 13.12.2026".
QString dueTitle(const QDate& today);

// The rows for a spreadsheet (see csvText): a line of captions, then one line per row.
QByteArray dueCsv(const QList<DueRow>& rows, const QDate& today);

// The printout: the heading with the date, the filter, the number of rows and the table, whose
// caption row repeats on every page; overdue and soon rows coloured as on the screen.
std::unique_ptr<QTextDocument> buildDueReport(const QList<DueRow>& rows, const DueFilter& filter,
                                              const QDate& today);

} // namespace protocols

#pragma once
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates, times, numbers and counted nouns the Russian way, whatever the system's locale: the
// programs speak Russian to every user, so nothing here consults LANG.
namespace ru {

// The Russian locale (decimal comma, no group separator in shown numbers).
QLocale locale();

// "12.12.2026", "12.12.2026 19:35:19", "19:35:19".
QString date(const QDate& d);
QString dateTime(const QDateTime& dt);
QString time(const QTime& t);

// A number with exactly `decimals` digits after the comma ("6,33"); `decimals` < 0 gives the
// shortest form that keeps the value ("0,9", "4").
QString number(double value, int decimals = -1);
// Reads "6,33" and "6.33" alike (blanks around it are ignored); false in `ok` when it is no number.
double parseNumber(const QString& text, bool* ok);

// The form of a noun after the count `n`: one ("1 минута", "21 минута"), few ("2 минуты",
// "34 минуты") or many ("5 минут", "11 минут", "0 минут").
enum class PluralForm { One, Few, Many };
PluralForm pluralForm(qint64 n);
QString plural(qint64 n, const QString& one, const QString& few, const QString& many);
// The count and its noun: counted(5, "минута", "минуты", "минут") is "5 минут".
QString counted(qint64 n, const QString& one, const QString& few, const QString& many);

} // namespace ru

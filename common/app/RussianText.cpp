/*
 * Formats dates, times and numbers with fixed Russian patterns and picks the Russian noun form
 * that follows a count. Every number shown goes through locale(), so the decimal comma and the
 * absence of group separators are set in one place. Parsing goes the other way: a comma is turned
 * into a point and the text is read with the C locale.
 */
#include "RussianText.h"

#include <cmath>

namespace ru {

QLocale locale() {
    QLocale l(QLocale::Russian, QLocale::Russia);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QString date(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

QString time(const QTime& t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(); }

QString dateTime(const QDateTime& dt) {
    return dt.isValid() ? date(dt.date()) + u' ' + time(dt.time()) : QString();
}

QString number(double value, int decimals) {
    if (decimals >= 0)
        return locale().toString(value, 'f', decimals);
    // FloatingPointShortest gives the fewest digits that read back as the same double, so 0.9
    // shows as "0,9" and 4.0 as "4".
    return locale().toString(value, 'g', QLocale::FloatingPointShortest);
}

double parseNumber(const QString& text, bool* ok) {
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool good = false;
    // Blank text is not a number: good stays false, so ok becomes false and 0 is returned.
    const double v = t.isEmpty() ? 0.0 : QLocale::c().toDouble(t, &good);
    if (ok)
        *ok = good && std::isfinite(v);
    return good ? v : 0.0;
}

PluralForm pluralForm(qint64 n) {
    const qint64 a = n < 0 ? -n : n;
    const qint64 last2 = a % 100;
    const qint64 last = a % 10;
    // The last two digits are tested first, because 11 to 14 take the many form whatever their
    // last digit: 112 gives Many, 21 gives One, 34 gives Few and 0 gives Many.
    if (last2 >= 11 && last2 <= 14)
        return PluralForm::Many;
    if (last == 1)
        return PluralForm::One;
    if (last >= 2 && last <= 4)
        return PluralForm::Few;
    return PluralForm::Many;
}

QString plural(qint64 n, const QString& one, const QString& few, const QString& many) {
    switch (pluralForm(n)) {
    case PluralForm::One:
        return one;
    case PluralForm::Few:
        return few;
    case PluralForm::Many:
        break;
    }
    return many;
}

QString counted(qint64 n, const QString& one, const QString& few, const QString& many) {
    return QString::number(n) + u' ' + plural(n, one, few, many);
}

} // namespace ru

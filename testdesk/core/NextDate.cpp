#include "testdesk/core/NextDate.h"

#include <cmath>

namespace testdesk {

QDateTime CalcNextDateTime(double years, const QDateTime& date) {
    QDateTime next = date;
    if (years != std::trunc(years)) {
        // nearbyint rounds in the default mode: to the nearest, halves to the even neighbour.
        const auto days = qint64(std::nearbyint(years * 365.0));
        next = date.addDays(days - 1);
    } else {
        const QDate d = date.date();
        const int year = d.year() + int(years);
        const QDate same(year, d.month(), d.day());
        // 29 February of a year that has none: the day before the anniversary, 1 March, is 28 February.
        next.setDate(same.isValid() ? same.addDays(-1) : QDate(year, 2, 28));
    }
    const int weekday = next.date().dayOfWeek();
    if (weekday == Qt::Saturday)
        next = next.addDays(-1);
    else if (weekday == Qt::Sunday)
        next = next.addDays(-2);
    return next;
}

} // namespace testdesk

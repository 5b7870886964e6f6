#pragma once
#include <QDateTime>

namespace testdesk {

// The date of the next test after a test on `date`, valid for `years`:
// - a fractional number of years adds years x 365 days rounded to the nearest whole number (halves
//   to the even neighbour) and takes one day off;
// - a whole number of years gives the same day and month that many years later, minus one day; a
//   29 February whose later year is not a leap year gives 28 February (the day before 1 March);
// - a Saturday moves back to Friday, a Sunday back to Friday.
// The time of day of `date` stays.
QDateTime CalcNextDateTime(double years, const QDateTime& date);

} // namespace testdesk

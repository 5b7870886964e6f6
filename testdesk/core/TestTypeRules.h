#pragma once
#include "Row.h"
#include "testdesk/core/Choices.h"

#include <QStringList>
#include <optional>

namespace testdesk {

// The rules of the testing-type window that need no window.
namespace testtype {

// The columns of TESTOPT whose values are shown rounded to two decimals; the rounding is only how
// they are shown, the rows keep the stored values.
const QStringList& roundedFields();

// A value rounded to two decimals.
double round2(double value);
// What a field of a TESTOPT row shows: the rounded number for the rounded columns (null stays null),
// the value itself for the others.
QVariant shownValue(const db::Row& row, const QString& field);

// A flag column counts as set only when it holds 1.
bool flagSet(const QVariant& value);

// The value group shown for a scoring method (1 the mark scale, 2 the two-value group, 3 the
// three-value group); any other value leaves the groups as they are.
std::optional<int> visibleGroup(const QVariant& testType);

// The testing type of a row as the window shows it (numbers rounded, empty numbers 0); an empty or
// missing row gives the empty type, whose TestCode 0 means none chosen.
TestingType testingTypeOf(const db::Row& row);

} // namespace testtype
} // namespace testdesk

/*
 * Turns a TESTOPT row into the values the testing-type window shows. The score and interval
 * columns are rounded to two decimals for display only. Flag columns count only when they hold 1,
 * and the scoring method picks one of three value groups. testingTypeOf reads the row through
 * shownValue and flagSet, so the TestingType it builds carries the rounded numbers, not the stored
 * ones.
 */
#include "testdesk/core/TestTypeRules.h"

#include <cmath>

namespace testdesk::testtype {

const QStringList& roundedFields() {
    // Built once, on the first call, and shared afterwards; shownValue matches names against it
    // without regard to case.
    static const QStringList fields{QStringLiteral("EX"),      QStringLiteral("GOOD"),
                                    QStringLiteral("SATISF"),  QStringLiteral("CORRECT"),
                                    QStringLiteral("WRONG"),   QStringLiteral("MISSED"),
                                    QStringLiteral("NEXTDATE")};
    return fields;
}

double round2(double value) {
    // Rounds at the hundredths: 1.236 gives 123.6, rounded to 124, then 1.24.
    return std::round(value * 100.0) / 100.0;
}

QVariant shownValue(const db::Row& row, const QString& field) {
    if (!row.has(field))
        return {};
    const QVariant& v = row.value(field);
    // A null passes through unrounded, so an empty cell stays empty instead of becoming 0.
    if (v.isNull() || !roundedFields().contains(field, Qt::CaseInsensitive))
        return v;
    return round2(v.toDouble());
}

bool flagSet(const QVariant& value) {
    // Null, 0, 2 or any other value counts as not set.
    return !value.isNull() && value.toInt() == 1;
}

std::optional<int> visibleGroup(const QVariant& testType) {
    if (testType.isNull())
        return std::nullopt;
    const int t = testType.toInt();
    // Only 1, 2 and 3 name a group; 0, negatives, larger numbers and text that reads as 0 give
    // nullopt.
    if (t >= 1 && t <= 3)
        return t;
    return std::nullopt;
}

TestingType testingTypeOf(const db::Row& row) {
    TestingType t;
    if (row.count() == 0)
        return t;
    // number goes through shownValue, so the rounded columns arrive rounded and a null or missing
    // cell gives 0.0; integer reads the raw value.
    auto number = [&row](const char* field) { return shownValue(row, QLatin1String(field)).toDouble(); };
    auto integer = [&row](const char* field) { return row.value(QLatin1String(field)).toInt(); };
    t.TestCode = integer("TESTCODE");
    t.TestType = integer("TESTTYPE");
    t.TestName = row.text(QStringLiteral("TESTNAME"));
    t.Examiner = row.text(QStringLiteral("EXAMINER"));
    t.Correct = number("CORRECT");
    t.Wrong = number("WRONG");
    t.Missed = number("MISSED");
    t.Ex = number("EX");
    t.Good = number("GOOD");
    t.Satisf = number("SATISF");
    t.TestTime = integer("TESTTIME");
    t.NextDateYears = number("NEXTDATE");
    t.KeepQuest = flagSet(row.value(QStringLiteral("KEEPQUEST")));
    t.ShowAnsCnt = flagSet(row.value(QStringLiteral("SHOWANSCNT")));
    t.ShowNextDate = flagSet(row.value(QStringLiteral("SHOWNEXTDATE")));
    return t;
}

} // namespace testdesk::testtype

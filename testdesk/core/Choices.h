#pragma once
#include <QString>

namespace testdesk {

// A testing type (a TESTOPT row) as the testing windows hand it on: the scoring method and values,
// the time limit, the examining board and the flags. TestCode 0 means that no type is chosen.
struct TestingType {
    int TestCode = 0;
    int TestType = 0;
    QString TestName;
    QString Examiner;
    double Correct = 0;
    double Wrong = 0;
    double Missed = 0;
    double Ex = 0;
    double Good = 0;
    double Satisf = 0;
    int TestTime = 0;
    double NextDateYears = 0;
    bool KeepQuest = false;
    bool ShowAnsCnt = false;
    bool ShowNextDate = false;

    friend bool operator==(const TestingType&, const TestingType&) = default;
};

// A training programme chosen in the programme picker; ProgCode -1 when the list was empty.
struct ProgrammeChoice {
    int ProgCode = 0;
    int ProgLevel = 0;
    QString ProgName;

    friend bool operator==(const ProgrammeChoice&, const ProgrammeChoice&) = default;
};

} // namespace testdesk

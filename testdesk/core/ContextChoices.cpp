#include "testdesk/core/ContextChoices.h"

namespace testdesk {

TestingType testingTypeOf(const TestContext& tc) {
    return {tc.TestCode, tc.TestType,      tc.TestName,  tc.Examiner,   tc.Correct,
            tc.Wrong,    tc.Missed,        tc.Ex,        tc.Good,       tc.Satisf,
            tc.TestTime, tc.NextDateYears, tc.KeepQuest, tc.ShowAnsCnt, tc.ShowNextDate};
}

void setTestingType(TestContext& tc, const TestingType& type) {
    tc.TestCode = type.TestCode;
    tc.TestType = type.TestType;
    tc.TestName = type.TestName;
    tc.Examiner = type.Examiner;
    tc.Correct = type.Correct;
    tc.Wrong = type.Wrong;
    tc.Missed = type.Missed;
    tc.Ex = type.Ex;
    tc.Good = type.Good;
    tc.Satisf = type.Satisf;
    tc.TestTime = type.TestTime;
    tc.NextDateYears = type.NextDateYears;
    tc.KeepQuest = type.KeepQuest;
    tc.ShowAnsCnt = type.ShowAnsCnt;
    tc.ShowNextDate = type.ShowNextDate;
}

protocols::EmployeeChoice employeeOf(const TestContext& tc) {
    return {tc.PersCode, tc.FIO, tc.FirmName, tc.PostName};
}

void setEmployee(TestContext& tc, const protocols::EmployeeChoice& employee) {
    tc.PersCode = employee.PersCode;
    tc.FIO = employee.FIO;
    tc.FirmName = employee.FirmName;
    tc.PostName = employee.PostName;
}

ProgrammeChoice programmeOf(const TestContext& tc) {
    return {tc.ProgCode, tc.ProgLevel, tc.ProgName};
}

void setProgramme(TestContext& tc, const ProgrammeChoice& programme) {
    tc.ProgCode = programme.ProgCode;
    tc.ProgLevel = programme.ProgLevel;
    tc.ProgName = programme.ProgName;
}

} // namespace testdesk

#pragma once
#include "protocols/EmployeeChoice.h"
#include "testdesk/core/Choices.h"
#include "testdesk/core/TestContext.h"

namespace testdesk {

// The writers of the testing context's choices. A picker window works on a choice of its own kind;
// the caller hands it the context's current choice and writes back what the window left, so a
// window closed without choosing changes nothing.

// The testing-type members: TestCode, TestType, TestName, Examiner, the six scoring values,
// TestTime, NextDateYears and the three flags.
TestingType testingTypeOf(const TestContext& tc);
void setTestingType(TestContext& tc, const TestingType& type);

// The employee members: PersCode, FIO, FirmName, PostName.
protocols::EmployeeChoice employeeOf(const TestContext& tc);
void setEmployee(TestContext& tc, const protocols::EmployeeChoice& employee);

// The programme members: ProgCode, ProgLevel, ProgName.
ProgrammeChoice programmeOf(const TestContext& tc);
void setProgramme(TestContext& tc, const ProgrammeChoice& programme);

} // namespace testdesk

#include "testdesk/core/ContextChoices.h"

namespace testdesk {

// Each choice is a part of the context, so reading and writing one is taking or setting that part.

TestingType testingTypeOf(const TestContext& tc) { return tc; }

void setTestingType(TestContext& tc, const TestingType& type) { static_cast<TestingType&>(tc) = type; }

protocols::EmployeeChoice employeeOf(const TestContext& tc) { return tc; }

void setEmployee(TestContext& tc, const protocols::EmployeeChoice& employee) {
    static_cast<protocols::EmployeeChoice&>(tc) = employee;
}

ProgrammeChoice programmeOf(const TestContext& tc) { return tc; }

void setProgramme(TestContext& tc, const ProgrammeChoice& programme) {
    static_cast<ProgrammeChoice&>(tc) = programme;
}

} // namespace testdesk

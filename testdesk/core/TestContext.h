#pragma once
#include "protocols/EmployeeChoice.h"
#include "testdesk/core/Choices.h"
#include "testdesk/core/Composition.h"

#include <QString>

namespace testdesk {

// The choices the testing windows hand to one another: testing type, employee, programme, test
// composition and card. One per program, held by the data module. A testing type counts as chosen
// when TestCode > 0, an employee when PersCode > 0, a programme when ProgCode > 0.
struct TestContext : TestingType, protocols::EmployeeChoice, ProgrammeChoice {
    // The testing-type members come from TestingType, PersCode, FIO, FirmName and PostName from the
    // employee choice (PersCode -1 when the personnel list was left while empty), and ProgCode,
    // ProgLevel and ProgName from the programme choice (ProgCode -1 when the list was left empty).

    // The composed test: the programme's topics with their documents and chosen counts.
    TemaList Composition;

    int QCardSetCode = 0;
    int QCardCode = 0;
    QString QCardName;
    bool CardMode = false;

    void clear() { *this = TestContext(); }
};

} // namespace testdesk

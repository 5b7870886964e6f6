#pragma once
#include "testdesk/core/Composition.h"

#include <QString>

namespace testdesk {

// The choices the testing windows hand to one another: testing type, employee, programme, test
// composition and card. One per program, held by the data module. A testing type counts as chosen
// when TestCode > 0, an employee when PersCode > 0, a programme when ProgCode > 0.
struct TestContext {
    // The chosen testing type (TESTOPT) and its scoring.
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

    // The chosen employee; -1 when the personnel list was left while empty.
    int PersCode = 0;
    QString FIO;
    QString FirmName;
    QString PostName;

    // The chosen programme; ProgCode -1 when the programme list was left while empty.
    int ProgCode = 0;
    int ProgLevel = 0;
    QString ProgName;

    // The composed test: the programme's topics with their documents and chosen counts.
    TemaList Composition;

    int QCardSetCode = 0;
    int QCardCode = 0;
    QString QCardName;
    bool CardMode = false;

    void clear() { *this = TestContext(); }
};

} // namespace testdesk

#pragma once
#include <QString>

namespace protocols {

// The employee chosen in the personnel directory. PersCode is -1 when the list was empty at the
// moment of choosing and 0 after the chosen employee was deleted; a caller takes any value of 0 or
// less as no employee chosen, and the texts are then whatever was chosen before.
struct EmployeeChoice {
    int PersCode = 0;
    QString FIO;
    QString FirmName;
    QString PostName;

    bool chosen() const { return PersCode > 0; }
    friend bool operator==(const EmployeeChoice&, const EmployeeChoice&) = default;
};

} // namespace protocols

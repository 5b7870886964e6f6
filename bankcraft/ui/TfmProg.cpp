/*
 * Builds the programme directory as a BankList over the data module's programme list.
 */
#include "bankcraft/ui/TfmProg.h"

#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/BankColumns.h"

namespace bankcraft {

// Hands BankList the window and widget names, the programme columns, the PROGNAME and PROGLEVEL
// fields and the programme search.
TfmProg::TfmProg(Tdm& dm, QWidget* parent)
    : BankList(dm, dm.dstProg(),
               {QStringLiteral("TfmProg"), QStringLiteral("Справочник программ обучения"),
                QStringLiteral("dxProgList"), QStringLiteral("navProg"), columns::programmes(),
                QStringLiteral("PROGNAME"), QStringLiteral("PROGLEVEL"), SearchInstance::Programmes},
               parent) {}

} // namespace bankcraft

/*
 * Sets up the generic bank list over the data module's topic rows, passing window and grid names,
 * a caption, the topic columns with true, the TEMANAME and TEMALEVEL fields and the topics search
 * instance.
 */
#include "bankcraft/ui/TfmTemaList.h"

#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/BankColumns.h"

namespace bankcraft {

TfmTemaList::TfmTemaList(Tdm& dm, QWidget* parent)
    : BankList(dm, dm.dstTema(),
               {QStringLiteral("TfmTemaList"),
                QStringLiteral("Справочник тем"),
                QStringLiteral("dxTemaList"),
                QStringLiteral("navTema"),
                columns::topics(true),
                QStringLiteral("TEMANAME"),
                QStringLiteral("TEMALEVEL"),
                SearchInstance::Topics},
               parent) {}

} // namespace bankcraft

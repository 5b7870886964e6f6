#include "bankcraft/ui/TfmMain.h"

#include "protocols/TfmProtList.h"

#include <QPushButton>

namespace bankcraft {

TfmMain::TfmMain(AppContext& ctx, QWidget* parent)
    : TfmMainBase(ctx,
                  {Setting::DbBank, Setting::DbPerson, Setting::DbProt, Setting::Library, Setting::Pictures},
                  parent) {
    connect(addButton(QStringLiteral("bProt"), QStringLiteral("Протоколы")), &QPushButton::clicked, this,
            [this] { protocols::TfmProtList::showList(context(), this, m_runner); });
}

} // namespace bankcraft

#include "bankcraft/ui/TfmMain.h"

namespace bankcraft {

TfmMain::TfmMain(AppContext& ctx, QWidget* parent)
    : TfmMainBase(ctx,
                  {Setting::DbBank, Setting::DbPerson, Setting::DbProt, Setting::Library, Setting::Pictures},
                  parent) {}

} // namespace bankcraft

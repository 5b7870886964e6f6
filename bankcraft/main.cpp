#include "ProgramStart.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/TfmMain.h"

int main(int argc, char* argv[]) {
    ProgramStart start(argc, argv, ProgramKind::Bankcraft);
    bankcraft::Tdm dm(start.context());
    bankcraft::TfmMain window(start.context(), dm);
    return start.run(window);
}

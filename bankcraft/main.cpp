#include "ProgramStart.h"
#include "bankcraft/ui/TfmMain.h"

int main(int argc, char* argv[]) {
    ProgramStart start(argc, argv, ProgramKind::Bankcraft);
    bankcraft::TfmMain window(start.context());
    return start.run(window);
}

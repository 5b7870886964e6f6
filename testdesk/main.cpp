#include "ProgramStart.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmMain.h"

int main(int argc, char* argv[]) {
    ProgramStart start(argc, argv, ProgramKind::Testdesk);
    testdesk::Tdm dm(start.context());
    testdesk::TfmMain window(start.context(), dm);
    return start.run(window);
}

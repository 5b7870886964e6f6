#include "ProgramStart.h"
#include "studydesk/core/Tdm.h"
#include "studydesk/ui/TfmMain.h"

int main(int argc, char* argv[]) {
    ProgramStart start(argc, argv, ProgramKind::Studydesk);
    studydesk::Tdm dm(start.context());
    studydesk::TfmMain window(start.context(), dm);
    return start.run(window);
}

#include "ProgramStart.h"
#include "studydesk/ui/TfmMain.h"

int main(int argc, char* argv[]) {
    ProgramStart start(argc, argv, ProgramKind::Studydesk);
    studydesk::TfmMain window(start.context());
    return start.run(window);
}

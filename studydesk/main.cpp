/*
 * Answers an info option on the command line and ends at once; otherwise builds the data module
 * and main window and runs them.
 */
#include "ProgramStart.h"
#include "studydesk/core/Tdm.h"
#include "studydesk/ui/TfmMain.h"

int main(int argc, char* argv[]) {
    if (const std::optional<int> code = startup::answerInfoOption(argc, argv, ProgramKind::Studydesk))
        return *code;
    ProgramStart start(argc, argv, ProgramKind::Studydesk);
    studydesk::Tdm dm(start.context());
    studydesk::TfmMain window(start.context(), dm);
    return start.run(window);
}

#include "ProgramStart.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmMain.h"

#include <QTimer>

int main(int argc, char* argv[]) {
    if (const std::optional<int> code = startup::answerInfoOption(argc, argv, ProgramKind::Testdesk))
        return *code;
    ProgramStart start(argc, argv, ProgramKind::Testdesk);
    testdesk::Tdm dm(start.context());
    testdesk::TfmMain window(start.context(), dm);
    // Runs left unrecorded or cut short are offered once the main window is up.
    QTimer::singleShot(0, &window, &testdesk::TfmMain::offerUnrecordedRuns);
    return start.run(window);
}

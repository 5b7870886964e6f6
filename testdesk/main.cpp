#include "AppContext.h"
#include "ProgramInfo.h"
#include "QtMessageService.h"
#include "testdesk/core/Tdm.h"
#include "testdesk/ui/TfmMain.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(programinfo::title(ProgramKind::Testdesk));
    QtMessageService messages;
    AppContext ctx(ProgramKind::Testdesk, QDir::currentPath(), qEnvironmentVariable("TMP"),
                   programinfo::iniFileFor(QCoreApplication::applicationFilePath()), &messages);
    testdesk::Tdm dm(ctx);
    testdesk::TfmMain window(ctx, dm);
    window.show();
    QTimer::singleShot(0, &window, &testdesk::TfmMain::offerUnrecordedRuns);
    return app.exec();
}

#include "AppContext.h"
#include "ProgramInfo.h"
#include "QtMessageService.h"
#include "studydesk/core/Tdm.h"
#include "studydesk/ui/TfmMain.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(programinfo::title(ProgramKind::Studydesk));
    QtMessageService messages;
    AppContext ctx(ProgramKind::Studydesk, QDir::currentPath(), qEnvironmentVariable("TMP"),
                   programinfo::iniFileFor(QCoreApplication::applicationFilePath()), &messages);
    studydesk::Tdm dm(ctx);
    studydesk::TfmMain window(ctx, dm);
    window.show();
    return app.exec();
}

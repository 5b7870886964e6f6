#include "AppContext.h"
#include "ProgramInfo.h"
#include "QtMessageService.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/TfmMain.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(programinfo::title(ProgramKind::Bankcraft));
    QtMessageService messages;
    AppContext ctx(ProgramKind::Bankcraft, QDir::currentPath(), qEnvironmentVariable("TMP"),
                   programinfo::iniFileFor(QCoreApplication::applicationFilePath()), &messages);
    bankcraft::Tdm dm(ctx);
    bankcraft::TfmMain window(ctx, dm);
    window.show();
    return app.exec();
}

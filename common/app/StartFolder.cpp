/*
 * Decides which folder a program works in and builds its context there. detect gathers the
 * installation state, the working folder and the home folder. choose applies the rule, and
 * makeContext creates the AppContext on the chosen folder. In the per-user folder it then points
 * the context's connections at the databases remembered at the first start.
 */
#include "StartFolder.h"

#include "AppContext.h"
#include "IniFile.h"
#include "UserSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace startfolder {

QString installedDataDir(const QString& programDir) {
    const QString dir = QDir::cleanPath(QDir(programDir).filePath(QStringLiteral("../share/zelv")));
    return QFileInfo::exists(dir + QStringLiteral("/db/ZELV_BTZ.sql")) ? dir : QString();
}

QString userDataDir(const QString& home) {
    return QDir(home).filePath(QStringLiteral("ZELV"));
}

StartPlace choose(const QString& workDir, bool installed, const QString& home) {
    // For example, an installed program started in a home folder with no Base subfolder gets
    // ~/ZELV with perUser true. A run from a build folder keeps its working folder whatever that
    // folder holds.
    if (installed && !QFileInfo(QDir(workDir).filePath(QStringLiteral("Base"))).isDir())
        return {QDir::cleanPath(userDataDir(home)), true};
    return {QDir::cleanPath(workDir), false};
}

StartPlace detect() {
    const bool installed = !installedDataDir(QCoreApplication::applicationDirPath()).isEmpty();
    return choose(QDir::currentPath(), installed, QDir::homePath());
}

std::unique_ptr<AppContext> makeContext(ProgramKind program, MessageService* messages, const QString& iniFile,
                                        StartPlace* place) {
    const StartPlace at = detect();
    auto ctx = std::make_unique<AppContext>(program, at.dir, qEnvironmentVariable("TMP"), iniFile, messages,
                                            IniFile::userCopyFor(iniFile));
    if (at.perUser)
        UserSetup().applyTo(*ctx);
    if (place)
        *place = at;
    return ctx;
}

} // namespace startfolder

#pragma once
#include "DbKind.h"

#include <QString>
#include <memory>

class AppContext;
class MessageService;

// Where a program takes its default databases and library from. Started in a folder that holds
// Base/ (a development checkout, a demo folder, a station's shortcut), the program works there as it
// always has. An installed program started anywhere else (from the desktop menu, in the user's home)
// works in the user's own data folder, ~/ZELV, so the files of one user never mix with another's.
struct StartPlace {
    QString dir;
    // The user's data folder of an installed program: the first start may be offered there.
    bool perUser = false;
};

namespace startfolder {

// The data shipped with an installed program (<prefix>/share/zelv beside <prefix>/bin), or empty
// when the program runs from a build folder.
QString installedDataDir(const QString& programDir);
// The per-user data folder: ~/ZELV.
QString userDataDir(const QString& home);
StartPlace choose(const QString& workDir, bool installed, const QString& home);
// The place of the running program: its working folder, its installation and the user's home.
StartPlace detect();

// The context of a running program on its start place, with its configuration file `iniFile` (and
// that file's user copy), TMP, and in the user's data folder the databases remembered at the first
// start.
std::unique_ptr<AppContext> makeContext(ProgramKind program, MessageService* messages, const QString& iniFile,
                                        StartPlace* place = nullptr);

} // namespace startfolder

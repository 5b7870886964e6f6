#pragma once
#include <QString>

namespace db {

// Where the embedded engine of this process keeps its configuration and lock files.
struct EngineSetup {
    QString root;    // FIREBIRD: firebird.conf and the message file
    QString lockDir; // FIREBIRD_LOCK: lock tables shared by the processes that open one file
    QString error;   // why the private folders could not be made; the engine then runs as installed
    bool ok() const { return error.isEmpty(); }
};

// Prepares the embedded engine so that every program of one user can open the same local database
// files at once and an ordinary user needs no access to the installed engine's lock folder: a
// configuration folder of the user's own (ServerMode = SuperClassic ahead of the installed
// firebird.conf, the installed messages and character sets) and a lock folder of the user's own,
// both under /tmp/zelv-firebird-<uid>, owned by the user and closed to others. Sets FIREBIRD and
// FIREBIRD_LOCK unless the environment already names them. Must run before the first call into the
// client library; later calls return the first result.
EngineSetup configureEngine();

// The client library installs its own handlers of SIGINT and SIGTERM on its first attach (they shut
// the library down and leave the program running on dead handles). This makes that happen now, with
// an attach that the library refuses before any database is touched, so that handlers installed
// afterwards stay in force.
void initialiseClient();

// The folder of the installed engine (firebird.msg, intl, plugins); empty when none is found.
QString installedEngineDir();

} // namespace db

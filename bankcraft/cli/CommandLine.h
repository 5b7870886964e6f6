#pragma once
#include <QCommandLineOption>
#include <QList>
#include <QStringList>
#include <functional>

class AppContext;
class QCommandLineParser;
class QTextStream;

namespace bankcraft::cli {

class ConsoleMessages;

// What an action of the command line gets: the program's context on the chosen bank (its messages
// go to stderr), the value of the action's option, its further arguments, and whether an existing
// file may be replaced (--force).
struct Invocation {
    AppContext& ctx;
    const QCommandLineParser& parser;
    QString value;
    QStringList arguments;
    bool force = false;
    QTextStream& err;
    ConsoleMessages& messages;
};

// One action: `bankcraft --name VALUE [ARGUMENTS...] [its required options] [its own options]
// [--bank CONNECTION] [--force]`. `run` says whether the action was done; the exit code follows from it.
struct Action {
    QString name;
    QString valueName;
    QString description;
    QStringList arguments;
    QList<QCommandLineOption> options;
    // Own options that lay a document out, which needs fonts (but never a display).
    QStringList fontOptions;
    std::function<bool(Invocation&)> run;
    // Options the action cannot go without; the run is refused before the action when one is missing.
    QList<QCommandLineOption> required = {};
};

// The actions, in the order the help lists them; a new action is one more entry there.
const QList<Action>& actions();

// The actions and their parameters, as --help lists them.
QString help();

// Whether the program's arguments ask for the command line (an action or its help) instead of the
// windows.
bool isCommandLine(const QStringList& arguments);

// Runs the command line without any window: the application object is a QCoreApplication, or a
// QGuiApplication on the offscreen platform when a report is to be laid out. Returns the exit code:
// 0 when the action was done, 1 otherwise.
int run(int& argc, char* argv[]);

} // namespace bankcraft::cli

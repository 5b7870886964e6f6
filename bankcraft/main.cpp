/*
 * An info option is answered first, then an administrator's command. Only after that is the
 * windowed program started: the data module is built, then the main window that uses it.
 */
#include "ProgramStart.h"
#include "bankcraft/cli/CommandLine.h"
#include "bankcraft/core/Tdm.h"
#include "bankcraft/ui/TfmMain.h"

int main(int argc, char* argv[]) {
    if (const std::optional<int> code =
            startup::answerInfoOption(argc, argv, ProgramKind::Bankcraft, bankcraft::cli::help()))
        return *code;
    // An administrator's command runs before, and instead of, any window.
    QStringList arguments;
    // The arguments are converted only for the test; cli::run still receives the raw argv.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (bankcraft::cli::isCommandLine(arguments))
        return bankcraft::cli::run(argc, argv);

    ProgramStart start(argc, argv, ProgramKind::Bankcraft);
    // The module must outlive the window that refers to it, and locals are destroyed in reverse
    // order.
    bankcraft::Tdm dm(start.context());
    bankcraft::TfmMain window(start.context(), dm);
    return start.run(window);
}

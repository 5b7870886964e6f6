#pragma once
#include "DbKind.h"

#include <QApplication>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "StartFolder.h"

class AppContext;
class MessageService;
class QtMessageService;

// The application object of the programs. An exception that a window's handler let escape ends in
// the general error report instead of ending the program: the event is dropped, the report shows
// what happened, and the program goes on.
class GuardedApplication : public QApplication {
    Q_OBJECT
  public:
    GuardedApplication(int& argc, char** argv);

    // Where escaped errors are reported; until one is set they go to the error output.
    void setReport(std::function<void(const QString& text)> report) { m_report = std::move(report); }
    bool notify(QObject* receiver, QEvent* event) override;

    // The text of the report for an escaped exception: for a database error the Russian first line
    // (when the codes tell one) and the server's text, for any other error its own text.
    static QString reportText(const std::exception_ptr& error);

  private:
    std::function<void(const QString&)> m_report;
};

namespace startup {

// Russian for every text, whatever the system's locale: Qt's own translations (buttons, file,
// print and page dialogs, edit menus, the calendar) and the Russian locale as the default for
// dates and numbers. False when Qt's Russian translations are not installed.
bool installRussian(QCoreApplication& app);

// SIGTERM and SIGINT end the program cleanly: every running event loop returns (QCoreApplication::
// exit(0)), so the program leaves its windows, rolls back and detaches as on a normal close. The
// database client is initialised first, so that its own handlers do not replace these.
void quitOnSignals();

// --help and --version, answered on the standard output before any application object exists, so
// that they need no display. `moreHelp` follows the program's general help. The exit code when one
// of them was given; nothing otherwise.
std::optional<int> answerInfoOption(int argc, char** argv, ProgramKind program, const QString& moreHelp = {});

} // namespace startup

// The start of every program: prepares the database engine for sharing local files between the
// programs, creates the application object with the general error report, speaks Russian, handles
// SIGTERM and SIGINT, and creates the message service and the program's context. A program's main
// only adds its own windows:
//
//     ProgramStart start(argc, argv, ProgramKind::Testdesk);
//     testdesk::Tdm dm(start.context());
//     testdesk::TfmMain window(start.context(), dm);
//     return start.run(window);
class ProgramStart {
  public:
    ProgramStart(int& argc, char** argv, ProgramKind program);
    ~ProgramStart();
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    AppContext& context() const { return *m_ctx; }
    MessageService& messages() const;

    // Shows the main window and runs the program until the window closes or a signal ends it; a
    // window still open then is closed as the user would close it. In the user's data folder of an
    // installed program without databases, the first start is offered over the main window.
    int run(QWidget& mainWindow);

  private:
    std::unique_ptr<GuardedApplication> m_app;
    std::unique_ptr<QtMessageService> m_messages;
    std::unique_ptr<AppContext> m_ctx;
    StartPlace m_place;
};

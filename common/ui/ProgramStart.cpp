/*
 * Gives every program the same start. It creates an application object that turns an exception
 * escaping an event into a report, installs Russian translations, sends SIGTERM and SIGINT into
 * the event loop, and answers --help and --version. ProgramStart's constructor does these in a
 * fixed order and creates the message service before the context that receives it. run then shows
 * the main window and enters the event loop. The error report calls back into ProgramStart's
 * message service, so it is set last and cleared in the destructor.
 */
#include "ProgramStart.h"

#include "AppContext.h"
#include "DbError.h"
#include "Engine.h"
#include "ErrorText.h"
#include "ProgramInfo.h"
#include "QtMessageService.h"
#include "TfmFirstStart.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        // Any exception thrown while this event is delivered is caught here. Returning false marks
        // the event as not handled, and the loop goes on with the next one.
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString text = reportText(std::current_exception());
        if (m_report)
            m_report(text);
        else
            qCritical("%s", qPrintable(text));
        return false;
    }
}

QString GuardedApplication::reportText(const std::exception_ptr& error) {
    // Rethrowing is how the exception's type is recovered from an exception_ptr. The order of the
    // catch clauses picks the most specific text that applies.
    try {
        std::rethrow_exception(error);
    } catch (const db::Error& e) {
        return errortext::describe(e);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Непредвиденная ошибка программы.");
    }
}

namespace startup {

bool installRussian(QCoreApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool found = false;
    for (const char* catalogue : {"qtbase", "qt"}) {
        // Each translator is owned by the application, so one that loads lives as long as the
        // application and one that fails is deleted at once. Either catalogue alone is enough to
        // return true.
        auto* translator = new QTranslator(&app);
        if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QLatin1String(catalogue),
                             QStringLiteral("_"), dir)) {
            app.installTranslator(translator);
            found = true;
        } else {
            delete translator;
        }
    }
    return found;
}

namespace {

// Holds the signal pipe: the handler writes to [1] and the notifier in the event loop reads [0]. A
// value of -1 means the pipe has not been made yet.
int g_signalPipe[2] = {-1, -1};

extern "C" void onQuitSignal(int signo) {
    const char byte = char(signo);
    // Only what is safe in a signal handler: the event loop does the rest.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

void quitOnSignals() {
    db::initialiseClient();
    // The pair and its notifier are made only once, and a later call only installs the handlers
    // again. If socketpair fails, no handler is installed and both signals keep their previous
    // action.
    if (g_signalPipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
            qWarning("socketpair: %s", strerror(errno));
            return;
        }
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char byte = 0;
            // The handler writes one byte per signal, so one byte is read per activation. Any byte
            // ends the loop, whichever signal sent it.
            if (::read(g_signalPipe[0], &byte, 1) == 1)
                QCoreApplication::exit(0);
        });
    }
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

std::optional<int> answerInfoOption(int argc, char** argv, ProgramKind program, const QString& moreHelp) {
    // The first -h/--help or -v/--version in argument order decides the answer, and the arguments
    // after it are not looked at.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help") {
            QTextStream(stdout) << programinfo::helpText(program) << (moreHelp.isEmpty() ? QString() : u'\n' + moreHelp);
            return 0;
        }
        if (arg == "-v" || arg == "--version") {
            QTextStream(stdout) << programinfo::versionText(program);
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace startup

ProgramStart::ProgramStart(int& argc, char** argv, ProgramKind program) {
    // Before the first call into the database client, which reads its configuration once.
    const db::EngineSetup engine = db::configureEngine();
    // The signal handlers are installed after this line because the notifier needs the application
    // instance as its parent.
    m_app = std::make_unique<GuardedApplication>(argc, argv);
    QApplication::setApplicationDisplayName(programinfo::title(program));
    if (!startup::installRussian(*m_app))
        qWarning("Qt's Russian translations were not found in %s",
                 qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    startup::quitOnSignals();
    if (!engine.ok())
        qWarning("%s", qPrintable(engine.error));

    m_messages = std::make_unique<QtMessageService>();
    // makeContext fills m_place, which run reads later to decide whether to offer the first start.
    m_ctx = startfolder::makeContext(program, m_messages.get(),
                                     programinfo::iniFileFor(QCoreApplication::applicationFilePath()), &m_place);
    m_app->setReport([this](const QString& text) { m_messages->error(QStringLiteral("Ошибка"), text); });
}

ProgramStart::~ProgramStart() {
    // Members are destroyed in reverse order, so the message service goes before the application.
    // Clearing the report first keeps a late report from reaching a destroyed service.
    m_app->setReport({});
}

MessageService& ProgramStart::messages() const { return *m_messages; }

int ProgramStart::run(QWidget& mainWindow) {
    // The first-start offer below is queued on a zero-delay timer, so it runs only once exec has
    // started and the window is shown. Because the timer is tied to the window, the call is
    // dropped if the window is gone first.
    mainWindow.show();
    // Only the user's data folder of an installed program may want the first start; elsewhere the
    // user's setup file is not read at all.
    if (m_place.perUser)
        QTimer::singleShot(0, &mainWindow, [this, &mainWindow] {
            UserSetup setup;
            offerFirstStart(*m_ctx, true, setup, &mainWindow);
        });
    const int code = QApplication::exec();
    if (mainWindow.isVisible())
        mainWindow.close();
    return code;
}

/*
 * Runs a Firebird server process of the test's own. prepare builds a private root folder under the
 * temporary directory (a copied character set module, linked message and plugin files, a
 * firebird.conf naming a free loopback port and a private security database, an empty
 * databases.conf) and creates that security database and the programs' user through isql. start
 * then launches the server and polls until the port accepts. Every child process gets the same
 * environment, so isql and the server read only this root. kill, freeze and thaw act on that one
 * process by signals, with m_frozen keeping SIGSTOP and SIGCONT paired.
 */
#include "PrivateServer.h"

#include "Engine.h"
#include "Settings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Fixed install paths of the server and isql programs; unavailableReason reports when either is
// not executable.
const QString kServer = QStringLiteral("/usr/sbin/firebird");
const QString kIsql = QStringLiteral("/usr/bin/isql-fb");

// A loopback port that nothing listens on now.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick an unused port, and getsockname reads back which one. The result
    // is 0 when socket, bind or getsockname fails, and prepare treats 0 as a configuration
    // failure.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// True when a TCP connect to the loopback port succeeds, that is when something listens there.
// start polls this to know the server is ready, and kill polls it to know the port is released.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// False when the file cannot be opened or fewer bytes were written than given. An empty array
// gives an empty file, as for databases.conf.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

PrivateServer::PrivateServer() = default;

PrivateServer::~PrivateServer() {
    if (m_process) {
        thaw();
        kill();
    }
}

// Checks in order the server program, isql, then the engine folder that prepare copies from. The
// first one missing gives the message.
QString PrivateServer::unavailableReason() {
    if (!QFileInfo(kServer).isExecutable())
        return QStringLiteral("no Firebird server program at ") + kServer;
    if (!QFileInfo(kIsql).isExecutable())
        return QStringLiteral("no isql at ") + kIsql;
    if (db::installedEngineDir().isEmpty())
        return QStringLiteral("no installed Firebird engine found");
    return {};
}

QString PrivateServer::dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

QString PrivateServer::connectionString(const QString& fileName) const {
    return QStringLiteral("127.0.0.1/%1:%2/%3").arg(m_port).arg(dataDir(), fileName);
}

// Takes the test process's environment, drops any FIREBIRD and FIREBIRD_LOCK already set, and
// points both into the temporary folder. Both isql and the server then read this root's
// configuration and keep their locks apart from any other server.
QStringList PrivateServer::environment() const {
    QStringList env = QProcess::systemEnvironment();
    env.removeIf([](const QString& v) {
        return v.startsWith(QLatin1String("FIREBIRD=")) || v.startsWith(QLatin1String("FIREBIRD_LOCK="));
    });
    env << QStringLiteral("FIREBIRD=") + m_dir.filePath(QStringLiteral("root"))
        << QStringLiteral("FIREBIRD_LOCK=") + m_dir.filePath(QStringLiteral("lock"));
    return env;
}

// The script is written and the write channel closed, so isql sees the end of its input. Output
// and errors are merged, so the error carries everything isql printed. Not finishing within 60
// seconds counts as failure, and so does a nonzero exit code.
bool PrivateServer::runIsql(const QStringList& args, const QByteArray& input, QString* error) const {
    QProcess isql;
    isql.setEnvironment(environment());
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(kIsql, args);
    isql.write(input);
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0) {
        *error = QStringLiteral("isql failed: ") + QString::fromLocal8Bit(isql.readAll());
        return false;
    }
    return true;
}

bool PrivateServer::prepare(QString* error) {
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir dir(m_dir.path());
    const QString installed = db::installedEngineDir();
    for (const char* sub : {"root", "root/intl", "lock", "data"})
        dir.mkpath(QLatin1String(sub));
    // The engine refuses a character set module reached through a link: it gets a copy.
    QFile::copy(installed + QStringLiteral("/intl/libfbintl.so"), dir.filePath(QStringLiteral("root/intl/libfbintl.so")));
    // The message file and the plugin list are reached through links to the installed engine. Only
    // the character set module needs a real copy.
    for (const char* name : {"firebird.msg", "plugins.conf"})
        QFile::link(installed + u'/' + QLatin1String(name), dir.filePath(QStringLiteral("root/") + QLatin1String(name)));
    QFile::link(installed + QStringLiteral("/intl/fbintl.conf"), dir.filePath(QStringLiteral("root/intl/fbintl.conf")));
    // The port is chosen here, once. Later starts reuse it, because start skips prepare once
    // m_prepared is set.
    m_port = freePort();
    const QString security = dir.filePath(QStringLiteral("security.fdb"));
    // Super server mode, bound to loopback only, on the chosen port, with the private security
    // database. The file is written before isql runs, so the embedded engine also uses it through
    // FIREBIRD.
    const QByteArray conf = QStringLiteral("ServerMode = Super\n"
                                           "RemoteServicePort = %1\n"
                                           "RemoteBindAddress = 127.0.0.1\n"
                                           "SecurityDatabase = %2\n"
                                           "UdfAccess = None\n")
                                .arg(m_port)
                                .arg(security)
                                .toUtf8();
    if (m_port == 0 || !writeFile(dir.filePath(QStringLiteral("root/firebird.conf")), conf) ||
        !writeFile(dir.filePath(QStringLiteral("root/databases.conf")), {})) {
        *error = QStringLiteral("cannot write the server's configuration");
        return false;
    }
    // The security database holds the programs' user; it is made through the embedded engine under
    // the private configuration, so no other security database is touched.
    const Settings s = Settings::load(nullptr);
    // The first isql run creates the security database as SYSDBA. The second run attaches to it
    // and adds the programs' user with the Srp plugin, committing before exit.
    if (!runIsql({QStringLiteral("-q")}, "create database '" + security.toUtf8() + "' user SYSDBA;\nexit;\n", error))
        return false;
    const QByteArray users = "create user " + s.dbUser.toUtf8() + " password '" + s.dbPassword.toUtf8() +
                             "' using plugin Srp;\ncommit;\nexit;\n";
    if (!runIsql({QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security}, users, error))
        return false;
    // Marks the folders and users as ready, so every later start goes straight to launching.
    m_prepared = true;
    return true;
}

bool PrivateServer::start(QString* error) {
    // A server that is already running is left as it is and counts as success.
    if (isRunning())
        return true;
    if (!m_prepared && !prepare(error))
        return false;
    m_process = std::make_unique<QProcess>();
    m_process->setEnvironment(environment());
    // Standard output and errors go to one file in the temporary folder, with the errors appended.
    m_process->setStandardOutputFile(m_dir.filePath(QStringLiteral("server.out")));
    m_process->setStandardErrorFile(m_dir.filePath(QStringLiteral("server.out")), QIODevice::Append);
    // A test that dies leaves no server behind.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process->start(kServer, {});
    if (!m_process->waitForStarted(10000)) {
        *error = QStringLiteral("the server did not start: ") + m_process->errorString();
        return false;
    }
    // The wait lasts up to 20 seconds, polling every 100 ms. A process that exits early ends the
    // wait at once. On failure the server's own log is put into the error and the process is
    // killed, so a failed start leaves no process.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (accepts(m_port))
            return true;
        if (m_process->state() != QProcess::Running)
            break;
        QThread::msleep(100);
    }
    QFile log(m_dir.filePath(QStringLiteral("root/firebird.log")));
    log.open(QIODevice::ReadOnly);
    *error = QStringLiteral("the server does not listen on port %1: %2").arg(m_port).arg(QString::fromLocal8Bit(log.readAll()));
    kill();
    return false;
}

void PrivateServer::kill() {
    if (!m_process)
        return;
    thaw();
    m_process->kill();
    // Waits up to ten seconds for the killed process to end before the QProcess is dropped.
    m_process->waitForFinished(10000);
    m_process.reset();
    // The port is free again once nothing accepts on it.
    const QDeadlineTimer deadline(5000);
    while (accepts(m_port) && !deadline.hasExpired())
        QThread::msleep(50);
}

void PrivateServer::freeze() {
    // At most one SIGSTOP is outstanding. Freezing an absent or already frozen server does
    // nothing.
    if (m_process && !m_frozen) {
        ::kill(pid_t(m_process->processId()), SIGSTOP);
        m_frozen = true;
    }
}

void PrivateServer::thaw() {
    // Resumes only what freeze stopped. kill and the destructor call this first, so the process is
    // not left stopped.
    if (m_process && m_frozen) {
        ::kill(pid_t(m_process->processId()), SIGCONT);
        m_frozen = false;
    }
}

// False before the first start and after the process has exited or been killed.
bool PrivateServer::isRunning() const { return m_process && m_process->state() == QProcess::Running; }

#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QProcess;

// A Firebird server of the test's own on a free loopback port, with its own configuration, lock
// folder and security database (holding the programs' user), so that a test can stop, freeze and
// restart it without touching any other server of the machine. It runs as the user running the test.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Why no private server can be started here (no server program or no isql); empty when one can.
    static QString unavailableReason();

    // Prepares the folders and the security database on the first call, then starts the server and
    // waits until it accepts connections. False with the reason in `error` when it does not come up.
    bool start(QString* error);
    // Ends the server at once (SIGKILL), as a crash or a pulled plug would.
    void kill();
    // Stops and resumes the server process (SIGSTOP, SIGCONT): it keeps its port and answers nothing.
    void freeze();
    void thaw();
    bool isRunning() const;

    int port() const { return m_port; }
    // A folder for database files that the server can open.
    QString dataDir() const;
    // "127.0.0.1/port:dataDir/fileName"
    QString connectionString(const QString& fileName) const;

private:
    bool prepare(QString* error);
    bool runIsql(const QStringList& args, const QByteArray& input, QString* error) const;
    QStringList environment() const;

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    bool m_prepared = false;
    bool m_frozen = false;
};

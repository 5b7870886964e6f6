#pragma once
// Runs a program's command line as an administrator's job does: no display at all, so a run that
// tried to open a window would fail.
#include <QProcess>
#include <QtTest>

struct CliRun {
    int code = -1;
    QString err;
    QString out;
};

inline CliRun runProgram(const QString& program, const QStringList& arguments, const QString& workDir) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(program, arguments);
    CliRun run;
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.code = p.exitCode();
    run.err = QString::fromUtf8(p.readAllStandardError());
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    return run;
}

#ifdef ZELV_BANKCRAFT_EXE
inline CliRun runBankcraft(const QStringList& arguments, const QString& workDir) {
    return runProgram(QStringLiteral(ZELV_BANKCRAFT_EXE), arguments, workDir);
}
#endif

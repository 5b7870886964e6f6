#pragma once
// Runs the designer's command line as an administrator's job does: no display at all, so a run that
// tried to open a window would fail.
#include <QProcess>
#include <QtTest>

#ifndef ZELV_BANKCRAFT_EXE
#error "ZELV_BANKCRAFT_EXE must name the bankcraft executable"
#endif

struct CliRun {
    int code = -1;
    QString err;
    QString out;
};

inline CliRun runBankcraft(const QStringList& arguments, const QString& workDir) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral(ZELV_BANKCRAFT_EXE), arguments);
    CliRun run;
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.code = p.exitCode();
    run.err = QString::fromUtf8(p.readAllStandardError());
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    return run;
}

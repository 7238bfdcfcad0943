// kx_testProcess.cpp: running a program to its end and keeping what it wrote
#include "kx_testProcess.h"
#include <QProcess>

// A program that cannot be started gives the same result as one that ran out of time: exit code -1
// and empty texts. Output written before a timeout is not kept.
TRun RunProgram(
    const QString& Program, const QStringList& Arguments, const QProcessEnvironment& Environment, int TimeoutMs)
{
    QProcess process;
    if (!Environment.isEmpty())
        process.setProcessEnvironment(Environment);
    process.start(Program, Arguments);
    TRun run;
    if (!process.waitForFinished(TimeoutMs)) {
        process.kill();
        // Collects the killed process before its QProcess is destroyed.
        process.waitForFinished();
        return run;
    }
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// kx_testProcess.h: running a program to its end and keeping what it wrote
#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct TRun
{
    int ExitCode = -1; // -1: it crashed, or did not end in time and was killed
    QString Out;
    QString Err;
};

/// Runs Program with Arguments (and Environment, when not empty) and waits for its end. The
/// timeout is generous: a program that blocks fails the test instead of hanging it.
TRun RunProgram(const QString& Program, const QStringList& Arguments, const QProcessEnvironment& Environment = {},
    int TimeoutMs = 120000);

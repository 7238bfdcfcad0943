// kx_testShell.h: recording what the program hands to the desktop to open
#pragma once
#include <QList>
#include <QUrl>
#include <memory>

class TShellService;

/// For its life, the shell service is one that records every URL it is asked to open and opens
/// nothing; the previous service comes back afterwards.
class TShellScope
{
public:
    TShellScope();
    ~TShellScope();
    TShellScope(const TShellScope&) = delete;
    TShellScope& operator=(const TShellScope&) = delete;

    QList<QUrl> Opened;
    /// What the desktop answers: false plays a desktop without a program for the URL.
    bool ProgramStarts = true;

private:
    std::unique_ptr<TShellService> m_previous;
};

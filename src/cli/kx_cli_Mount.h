// kx_cli_Mount.h: the mount command: a library as a read-only folder for every program
#pragma once
#include <QString>
#include <QStringList>

class TInterruptWatch;
class TSession;

struct TMountOptions
{
    QString Library;
    QString MountPoint;
    QStringList Volumes; // titles; empty: every volume
    bool Foreground = false;
};

/// Reads the library once, mounts it and serves the mount until it is unmounted or the
/// program gets SIGINT, SIGTERM or SIGHUP; without Foreground the command returns once the
/// mount is there and a process of its own serves it.
void RunMount(TSession& Session, const TMountOptions& Options, const TInterruptWatch& Interrupt);

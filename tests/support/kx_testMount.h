// kx_testMount.h: a kavorex-cli mount for a test, always unmounted when the test ends
#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>

/// The machine can mount with FUSE: /dev/fuse exists.
bool FuseAvailable();
/// Path is the mount point of a mount listed in /proc/self/mountinfo.
bool IsMountPoint(const QString& Path);
/// Waits, polling up to a bound, until IsMountPoint(Path) is Mounted; true when it is.
bool WaitMountState(const QString& Path, bool Mounted);

/// `PROGRAM mount LIBRARY MOUNTPOINT --foreground OPTIONS… --config CONFIG` in a process
/// of its own. The destructor unmounts (fusermount3 -u) and waits for the process, killing
/// it only if it does not end, so a failed test leaves no mount behind.
class TTestMount
{
public:
    TTestMount(const QString& Program, const QString& Config, const QString& Library, const QString& MountPoint,
        const QStringList& Options = {});
    ~TTestMount();
    TTestMount(const TTestMount&) = delete;
    TTestMount& operator=(const TTestMount&) = delete;

    /// Waits until the mount is there; false when the program ended first or the bound passed
    /// (then Errors() tells why).
    bool WaitMounted();
    /// Waits for the program to end, up to a bound; true when it ended by itself.
    bool WaitFinished();
    void Signal(int Number);
    QProcess& Process() { return m_process; }
    QString Errors();

private:
    QString m_mountPoint;
    QProcess m_process;
    QByteArray m_errors;
};

/// fusermount3 -u MountPoint; true when it succeeded.
bool Unmount(const QString& MountPoint);

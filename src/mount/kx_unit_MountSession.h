// kx_unit_MountSession.h: one FUSE mount of a mount tree, served until it is unmounted
#pragma once
#include <QString>
#include <memory>

class TMountTree;
struct TMountServe;
struct fuse_session;

/// The checks a mount needs before the library is read, each failing with one line
/// (EKavorex): the mount point is an empty folder; the FUSE device opens.
void CheckMountPoint(const QString& MountPoint);
void CheckFuseDevice(const QString& Device);

/// A read-only mount of Tree at a folder: mounted by the constructor, unmounted by the
/// destructor. Every request of the kernel is answered from Tree (which must outlive this
/// object), except reads of content, which go to the files on their medium.
class TMountSession
{
public:
    /// Throws EKavorex naming the mount point and FUSE's own reason when mounting fails.
    TMountSession(const TMountTree& Tree, const QString& MountPoint);
    ~TMountSession();
    TMountSession(const TMountSession&) = delete;
    TMountSession& operator=(const TMountSession&) = delete;

    /// Goes on as a daemon: a new process without terminal; the caller's process ends with
    /// exit code 0 here. The mount stays.
    void Detach();
    /// Answers the kernel until the mount ends: SIGINT, SIGTERM, SIGHUP or an unmount from
    /// outside (fusermount3 -u). Throws EKavorex when reading the device failed.
    void Run();

private:
    struct TDeleter
    {
        void operator()(fuse_session* Session) const;
    };
    std::unique_ptr<TMountServe> m_serve; // what the callbacks answer from; outlives m_session
    std::unique_ptr<fuse_session, TDeleter> m_session;
    QString m_mountPoint;
    bool m_mounted = false;
};

// kx_testMount.cpp: a kavorex-cli mount for a test, always unmounted when the test ends
#include "kx_testMount.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>

namespace {

// Bounds, not delays: each wait ends as soon as its condition holds.
constexpr int kBoundMs = 60000;
constexpr int kPollMs = 20;

// mountinfo writes a space, tab, newline and backslash of a path as octal escapes.
QString mountInfoPath(const QString& Path)
{
    // The backslash must be replaced first, or the backslashes of the other escapes would be
    // escaped again. "/tmp/a b" becomes "/tmp/a\040b".
    QString text = QFileInfo(Path).absoluteFilePath();
    text.replace(u'\\', QStringLiteral("\\134"))
        .replace(u' ', QStringLiteral("\\040"))
        .replace(u'\t', QStringLiteral("\\011"))
        .replace(u'\n', QStringLiteral("\\012"));
    return text;
}

} // namespace

bool FuseAvailable()
{
    return QFileInfo::exists(QStringLiteral("/dev/fuse"));
}

bool IsMountPoint(const QString& Path)
{
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    const QString wanted = mountInfoPath(Path);
    for (const QByteArray& line : info.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The fifth field of a mountinfo line is the mount point. The size check also passes over
        // the empty piece after the last newline.
        if (fields.size() > 4 && QString::fromUtf8(fields.at(4)) == wanted)
            return true;
    }
    return false;
}

bool WaitMountState(const QString& Path, bool Mounted)
{
    const QDeadlineTimer deadline(kBoundMs);
    // The state is read again before the deadline is looked at, so a change during the last sleep
    // still counts as success.
    while (IsMountPoint(Path) != Mounted) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

bool Unmount(const QString& MountPoint)
{
    // QProcess::execute gives a negative value when the program cannot start or crashes, so that
    // is reported as false too.
    return QProcess::execute(QStringLiteral("fusermount3"), { QStringLiteral("-u"), MountPoint }) == 0;
}

TTestMount::TTestMount(const QString& Program, const QString& Config, const QString& Library, const QString& MountPoint,
    const QStringList& Options)
    : m_mountPoint(MountPoint)
{
    // With --foreground the mount is served by this very process, so its state, signals and error
    // output are those of the mount.
    m_process.start(Program,
        QStringList { QStringLiteral("mount"), Library, MountPoint, QStringLiteral("--foreground") } + Options
            + QStringList { QStringLiteral("--config"), Config });
}

TTestMount::~TTestMount()
{
    // Unmounting first lets the program end by itself; the wait and the kill below are for one
    // that does not.
    if (IsMountPoint(m_mountPoint))
        Unmount(m_mountPoint);
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(kBoundMs)) {
        m_process.kill();
        m_process.waitForFinished();
        // Lazily: a file left open by a failed test must not keep the mount.
        if (IsMountPoint(m_mountPoint))
            QProcess::execute(QStringLiteral("fusermount3"), { QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint });
    }
}

bool TTestMount::WaitMounted()
{
    const QDeadlineTimer deadline(kBoundMs);
    while (!IsMountPoint(m_mountPoint)) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return false;
        // Serves as the pause between two polls, and also lets QProcess notice that the program
        // ended, which the state check above relies on.
        m_process.waitForFinished(kPollMs);
    }
    return true;
}

bool TTestMount::WaitFinished()
{
    // waitForFinished returns false for a process that has already ended, so the state decides in
    // that case.
    return m_process.waitForFinished(kBoundMs) || m_process.state() == QProcess::NotRunning;
}

void TTestMount::Signal(int Number)
{
    ::kill(pid_t(m_process.processId()), Number);
}

QString TTestMount::Errors()
{
    // Each read empties the process's buffer, so the bytes are collected and every call returns
    // the whole text so far. Decoding the collected bytes keeps a UTF-8 character whole when it
    // was split between two reads.
    m_errors += m_process.readAllStandardError();
    return QString::fromUtf8(m_errors);
}

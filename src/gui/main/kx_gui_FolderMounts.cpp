// kx_gui_FolderMounts.cpp: the window's mounts of the library as folders (Volume → Open as Folder)
#include "gui/main/kx_gui_FolderMounts.h"
#include "base/kx_unit_Error.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Bounds of the waits for a mount to come and to go; each ends as soon as it has.
constexpr int kMountBoundMs = 60000;
// Pause between two looks at the mount table in Mount, so a new mount is noticed within about this
// time.
constexpr int kPollMs = 20;

// Looks Path up in the kernel's list of mounts visible to this process. A list that cannot be
// opened counts as not mounted.
bool isMountPoint(const QString& Path)
{
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    // The list writes these characters as octal escapes, so Path must be escaped alike before
    // comparing: a folder "My Disc" is listed as "My\040Disc". The backslash goes first, otherwise
    // those put in by the later replacements would be escaped again.
    const QByteArray wanted = QFile::encodeName(QFileInfo(Path).absoluteFilePath())
                                  .replace('\\', "\\134")
                                  .replace(' ', "\\040")
                                  .replace('\t', "\\011")
                                  .replace('\n', "\\012");
    for (const QByteArray& line : info.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The fifth field of a mountinfo line is the mount point; shorter lines, such as the empty
        // one after the last newline, are passed over.
        if (fields.size() > 4 && fields.at(4) == wanted)
            return true;
    }
    return false;
}

// A new empty folder below the runtime folder, named after what it shows.
QString newMountFolder(const QString& Name)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    // A slash in the title would make a deeper path, and "." or ".." would name an existing folder
    // instead of a new one.
    QString safe = Name;
    safe.replace(u'/', u'_');
    if (safe.isEmpty() || safe == u"." || safe == u"..")
        safe = QStringLiteral("library");
    const QDir root(base + QStringLiteral("/Kavorex"));
    // Tries the plain name first, then numbers from 2: "Music", "Music (2)", "Music (3)", until
    // one is not taken.
    for (int n = 1;; ++n) {
        const QString folder = root.filePath(n == 1 ? safe : QStringLiteral("%1 (%2)").arg(safe).arg(n));
        if (!QFileInfo::exists(folder)) {
            if (!QDir().mkpath(folder))
                throw EKavorex(QStringLiteral("Cannot create the folder %1").arg(folder));
            return folder;
        }
    }
}

} // namespace

QString CliProgram()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/kavorex-cli");
    return QFileInfo(beside).isExecutable() ? beside : QStringLiteral("kavorex-cli");
}

TFolderMounts::TFolderMounts(TLibTree& Volumes, const QString& Program)
    : m_volumes(&Volumes)
    , m_program(Program)
{
    m_volumes->AddObserver(this);
}

TFolderMounts::~TFolderMounts()
{
    // Runs while the records still exist; m_volumes is null here if the tree was destroyed first.
    EndAll();
    if (m_volumes)
        m_volumes->RemoveObserver(this);
}

QString TFolderMounts::Mount(const QString& LibraryFile, const QString& Volume)
{
    // A record alone is not enough: the mount may have been ended from outside, and then a new one
    // is made in a folder of its own.
    for (TMount& mount : m_mounts) {
        if (mount.LibraryFile == LibraryFile && mount.Volume == Volume && isMountPoint(mount.Folder))
            return mount.Folder;
    }
    TMount mount;
    mount.LibraryFile = LibraryFile;
    mount.Volume = Volume;
    mount.Folder = newMountFolder(Volume.isEmpty() ? QFileInfo(LibraryFile).completeBaseName() : Volume);
    mount.Process = std::make_unique<QProcess>();
    QStringList arguments { QStringLiteral("mount"), LibraryFile, mount.Folder, QStringLiteral("--foreground") };
    if (!Volume.isEmpty())
        arguments << QStringLiteral("--volume") << Volume;
    mount.Process->start(m_program, arguments);
    const QDeadlineTimer deadline(kMountBoundMs);
    // The wait ends when the mount shows up, the program stops or the time is over.
    // waitForFinished serves as the pause and returns early if the program exits.
    while (!isMountPoint(mount.Folder) && mount.Process->state() != QProcess::NotRunning && !deadline.hasExpired())
        mount.Process->waitForFinished(kPollMs);
    // Asks the mount table again instead of the exit state, which covers a program that never
    // started, one that gave up and one that took too long.
    if (!isMountPoint(mount.Folder)) {
        // The program's last line says why; the lines before it tell how loading went.
        const QStringList lines
            = QString::fromLocal8Bit(mount.Process->readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        const QString reason = lines.isEmpty() ? mount.Process->errorString() : lines.last().trimmed();
        // This mount is not in m_mounts yet, so EndAll would not find it; its process and folder
        // must be cleared up here, after the error output was read.
        end(mount);
        throw EKavorex(reason.isEmpty() ? m_program : reason);
    }
    m_mounts.push_back(std::move(mount));
    return m_mounts.back().Folder;
}

// SIGTERM lets the program unmount as it does for Ctrl+C; the folder goes once it is empty.
void TFolderMounts::end(TMount& Mount)
{
    if (Mount.Process->state() != QProcess::NotRunning) {
        Mount.Process->terminate();
        if (!Mount.Process->waitForFinished(kMountBoundMs)) {
            Mount.Process->kill();
            Mount.Process->waitForFinished();
        }
    }
    // A killed program had no chance to unmount, so the mount may still be listed.
    if (isMountPoint(Mount.Folder))
        QProcess::execute(QStringLiteral("fusermount3"), { QStringLiteral("-u"), Mount.Folder });
    // rmdir removes only an empty folder; if the mount is still there or something lies in it, the
    // folder stays.
    QDir().rmdir(Mount.Folder);
}

void TFolderMounts::EndAll()
{
    for (TMount& mount : m_mounts)
        end(mount);
    m_mounts.clear();
}

void TFolderMounts::BeforeDestroy(TLibNode* Node)
{
    // A null Node stands for the whole tree; the end of a single node leaves the mounts running.
    if (!Node)
        EndAll();
}

void TFolderMounts::TreeDestroyed(TLibTree*)
{
    m_volumes = nullptr;
}

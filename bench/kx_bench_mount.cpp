// kx_bench_mount.cpp: ls -lR and find -ls over a mounted library, and the mount's memory
// beside that of `kavorex-cli info` on the same library
//
//   kx_bench_mount KAVOREX-CLI LIBRARY [MOUNT-POINT]
//
// LIBRARY: a big library, as `kx_bench_libfile LIBRARY` writes one (a million entries). The
// mount point (an empty folder; a temporary one by default) needs /dev/fuse.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

pid_t start(const QStringList& Arguments, bool Quiet)
{
    std::vector<QByteArray> bytes;
    for (const QString& a : Arguments)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (Quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the program; its peak resident size in KiB, or -1 when it failed.
long finish(pid_t Pid)
{
    int status = 0;
    rusage usage {};
    if (Pid < 0 || wait4(Pid, &status, 0, &usage) != Pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

bool mounted(const QString& Path)
{
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = QFile::encodeName(QFileInfo(Path).absoluteFilePath());
    for (const QByteArray& line : info.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && fields.at(4) == wanted)
            return true;
    }
    return false;
}

long statusKiB(pid_t Pid, const char* Field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(Pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(Field))
            return line.mid(int(qstrlen(Field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double timedRun(const QStringList& Arguments)
{
    QElapsedTimer clock;
    clock.start();
    if (finish(start(Arguments, true)) < 0)
        return -1;
    return double(clock.elapsed()) / 1000.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: kx_bench_mount KAVOREX-CLI LIBRARY [MOUNT-POINT]\n");
        return 2;
    }
    const QString cli = arguments.at(1);
    const QString library = arguments.at(2);
    QTemporaryDir temporary;
    const QString mountPoint = arguments.size() > 3 ? arguments.at(3) : temporary.filePath(QStringLiteral("mnt"));
    QDir().mkpath(mountPoint);

    const long infoKiB = finish(start({ cli, QStringLiteral("info"), library }, true));
    std::printf("kavorex-cli info: peak %ld KiB\n", infoKiB);

    QElapsedTimer clock;
    clock.start();
    const pid_t mount = start({ cli, QStringLiteral("mount"), library, mountPoint, QStringLiteral("--foreground") }, true);
    const QDeadlineTimer deadline(600000);
    while (!mounted(mountPoint) && !deadline.hasExpired() && waitpid(mount, nullptr, WNOHANG) == 0)
        QThread::msleep(10);
    if (!mounted(mountPoint)) {
        std::fprintf(stderr, "the mount did not come up\n");
        return 1;
    }
    std::printf("mount ready after %.2f s\n", double(clock.elapsed()) / 1000.0);

    // find -ls stats every entry; ls -l also asks each for two extended attributes (the SELinux
    // label and the access ACL), which the kernel passes on to the mount one by one.
    const QStringList find { QStringLiteral("find"), mountPoint, QStringLiteral("-ls") };
    std::printf("find -ls: %.2f s\n", timedRun(find));
    std::printf("ls -lR:   %.2f s\n", timedRun({ QStringLiteral("ls"), QStringLiteral("-lR"), mountPoint }));
    std::printf("find -ls again (listings cached by the kernel): %.2f s\n", timedRun(find));
    const long mountKiB = statusKiB(mount, "VmHWM:");
    std::printf("mount process: peak %ld KiB (%.1f %% of info)\n", mountKiB,
        infoKiB > 0 ? 100.0 * double(mountKiB) / double(infoKiB) : 0.0);

    ::kill(mount, SIGTERM);
    finish(mount);
    return 0;
}

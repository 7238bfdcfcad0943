// kx_testDeepTree.cpp: folder chains deeper than PATH_MAX
#include "kx_testDeepTree.h"
#include <QFile>
#include <QProcess>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes and removes folder chains too deep to be named by one path, walking down by descriptor and
// leaving removal to the external rm command.
TDeepTreeRemover::~TDeepTreeRemover()
{
    QProcess::execute(QStringLiteral("rm"), { QStringLiteral("-rf"), Path });
}

bool MakeFolderChain(const QString& Top, int Depth, const QList<QByteArray>& Level, const QByteArray& Link,
    const char* FileName, const QByteArray& Content)
{
    int fd = ::open(QFile::encodeName(Top).constData(), O_RDONLY | O_DIRECTORY);
    for (int depth = 0; fd >= 0 && depth < Depth; ++depth) {
        bool made = true;
        // After one failure the remaining names are skipped; levels already made stay on disk.
        for (const QByteArray& name : Level)
            made = made && mkdirat(fd, name.constData(), 0755) == 0;
        // Opening relative to the parent keeps each name short, and closing the parent next keeps
        // the number of open descriptors constant at any depth.
        const int next = made ? openat(fd, Link.constData(), O_RDONLY | O_DIRECTORY) : -1;
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    const int file = openat(fd, FileName, O_CREAT | O_WRONLY, 0644);
    // A partial write counts as failure.
    const bool written = file >= 0 && ::write(file, Content.constData(), Content.size()) == Content.size();
    if (file >= 0)
        ::close(file);
    ::close(fd);
    return written;
}

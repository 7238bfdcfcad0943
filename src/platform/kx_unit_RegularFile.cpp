// kx_unit_RegularFile.cpp: opening a file of a scanned medium without blocking on a FIFO
#include "platform/kx_unit_RegularFile.h"
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const QString& Path)
{
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    const bool known = fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        const int reason = known ? EINVAL : errno;
        ::close(fd);
        errno = reason;
        return -1;
    }
    // Reads of a regular file never block; the flag goes so it cannot surprise a reader.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool OpenRegularFile(QFile& File, const QString& Path)
{
    const int fd = OpenRegularFile(Path);
    if (fd < 0)
        return false;
    if (File.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

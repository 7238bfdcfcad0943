// kx_unit_MountRead.cpp: a catalogued file's bytes, read from its medium when that is at hand
#include "mount/kx_unit_MountRead.h"
#include "mount/kx_unit_MountTree.h"
#include "platform/kx_unit_Volumes.h"
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenMountContent(const TMountContent& Content)
{
    if (Content.InArchive)
        return -ENOTSUP;
    // The serial is asked at every open: a disc may be changed while the mount lives.
    if (Content.VolumeSourcePath.isEmpty() || Content.VolumeSerial.isEmpty()
        || !QFileInfo(Content.VolumeSourcePath).isDir() || VolumeSerial(Content.VolumeSourcePath) != Content.VolumeSerial)
        return -ENOMEDIUM;
    if (Content.RealPath.isEmpty())
        return -ESTALE;
    const int fd = ::open(QFile::encodeName(Content.RealPath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -ESTALE;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != Content.Size) {
        ::close(fd);
        return -ESTALE;
    }
    return fd;
}

// kx_unit_RegularFile.cpp: opening a file of a scanned medium without blocking on a FIFO
#include "platform/kx_unit_RegularFile.h"
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// File systems whose files are the kernel's state, not data: their "regular" files may block
// on read (/proc/kmsg), never end, or act when read.
constexpr __fsword_t kPseudoFileSystems[] = {
    0x9fa0, // procfs
    0x62656572, // sysfs
    0x64626720, // debugfs
    0x74726163, // tracefs
    0x73636673, // securityfs
    0x27e0eb, // cgroup
    0x63677270, // cgroup2
    0xcafe4a11, // bpf
    0x6165676c, // pstore
    0x62656570, // configfs
    0xde5e81e4, // efivarfs
    0x42494e4d, // binfmt_misc
    0xf97cff8c, // selinuxfs
    0x65735543, // fusectl
    0x1cd1, // devpts
    0x67596969, // rpc_pipefs
    0x6e736673, // nsfs
};

bool isPseudo(const struct statfs& Info)
{
    return std::find(std::begin(kPseudoFileSystems), std::end(kPseudoFileSystems), Info.f_type)
        != std::end(kPseudoFileSystems);
}

} // namespace

int OpenRegularFile(const QString& Path)
{
    const QByteArray name = QFile::encodeName(Path);
    // Asked before the open too: opening some of these files already acts.
    struct statfs where
    {
    };
    if (statfs(name.constData(), &where) == 0 && isPseudo(where)) {
        errno = EINVAL;
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info
    {
    };
    const bool known = fstat(fd, &info) == 0 && fstatfs(fd, &where) == 0;
    if (!known || !S_ISREG(info.st_mode) || isPseudo(where)) {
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

// kx_unit_FileChecksum.cpp: reads a file of a scanned medium once and gives its 128-bit XXH3 checksum
#include "platform/kx_unit_FileChecksum.h"
#include "platform/kx_unit_RegularFile.h"
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>
#if defined(__x86_64__)
// The library picks the widest vector unit of this processor (AVX2 where there is one), twice
// the speed of the plain SSE2 build on cached files.
#include <xxh_x86dispatch.h>
#endif

namespace {

// Small enough that the block is still in the processor's cache when the hash reads it (1 MiB
// blocks measured a third slower on cached files), large enough that the system call per
// block costs nothing beside the copy.
constexpr size_t kBlockSize = 128 << 10;

struct TStateFree
{
    void operator()(XXH3_state_t* State) const { XXH3_freeState(State); }
};

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

class TFd
{
public:
    explicit TFd(int Fd)
        : m_fd(Fd)
    {
    }
    ~TFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

TFileChecksum ReadFileChecksum(const QString& Path, const TChecksumStep& Step)
{
    TFileChecksum result;
    const TFd fd(OpenRegularFile(Path));
    if (fd.get() < 0) {
        result.Error = errno;
        result.Status = result.Error == EINVAL ? TFileChecksum::NotRegular : TFileChecksum::Unreadable;
        return result;
    }
    struct stat before
    {
    };
    if (fstat(fd.get(), &before) != 0) {
        result.Error = errno;
        return result;
    }
    posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    const std::unique_ptr<XXH3_state_t, TStateFree> state(XXH3_createState());
    const std::unique_ptr<char[]> block(new char[kBlockSize]);
    if (!state || XXH3_128bits_reset(state.get()) != XXH_OK)
        return result;
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(fd.get(), block.get(), kBlockSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.Error = errno;
            return result;
        }
        if (n == 0)
            break;
        XXH3_128bits_update(state.get(), block.get(), size_t(n));
        total += n;
        if (Step && !Step(total)) {
            result.Status = TFileChecksum::Stopped;
            return result;
        }
    }
    struct stat after
    {
    };
    if (fstat(fd.get(), &after) != 0 || !sameFile(before, after) || total != after.st_size) {
        result.Status = TFileChecksum::Changed;
        return result;
    }
    const XXH128_hash_t hash = XXH3_128bits_digest(state.get());
    result.Status = TFileChecksum::Read;
    result.High = hash.high64;
    result.Low = hash.low64;
    return result;
}

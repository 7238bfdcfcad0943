// kx_comp_archLister.cpp: archive members through libarchive, read block by block
#include "archives/kx_comp_archLister.h"
#include "archives/kx_unit_ArchiveTime.h"
#include "base/kx_unit_Progress.h"
#include "platform/kx_unit_RegularFile.h"
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kBlockSize = 256 * 1024;
// libarchive asks again after a recoverable header error; a file that keeps asking is damaged.
constexpr int kMaxRetriesInARow = 16;
constexpr double kSecondsPerDay = 86400.0;

struct TInput
{
    int Fd = -1;
    TProgress* Progress = nullptr; // not owned
    bool Stopped = false;
    std::vector<char> Buffer = std::vector<char>(kBlockSize);

    ~TInput()
    {
        if (Fd >= 0)
            ::close(Fd);
    }

    // Lets Stop answer between two blocks, also in the middle of one long decompression.
    bool stopRequested()
    {
        if (Progress && !Stopped) {
            Progress->ProcessEvents();
            Stopped = Progress->IsStopped();
        }
        return Stopped;
    }
};

la_ssize_t readBlock(archive* A, void* Data, const void** Block)
{
    TInput* in = static_cast<TInput*>(Data);
    if (in->stopRequested()) {
        archive_set_error(A, ECANCELED, "stopped");
        return -1;
    }
    ssize_t n;
    do
        n = ::read(in->Fd, in->Buffer.data(), in->Buffer.size());
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        archive_set_error(A, errno, "read error");
        return -1;
    }
    *Block = in->Buffer.data();
    return n;
}

// Uncompressed tar and ISO images pass over member data by seeking.
la_int64_t skipBytes(archive*, void* Data, la_int64_t Request)
{
    TInput* in = static_cast<TInput*>(Data);
    if (in->stopRequested())
        return 0;
    if (::lseek(in->Fd, Request, SEEK_CUR) < 0)
        return 0;
    return Request;
}

la_int64_t seekTo(archive*, void* Data, la_int64_t Offset, int Whence)
{
    TInput* in = static_cast<TInput*>(Data);
    if (in->stopRequested())
        return ARCHIVE_FATAL;
    const off_t at = ::lseek(in->Fd, Offset, Whence);
    return at < 0 ? ARCHIVE_FATAL : at;
}

struct TReaderFree
{
    void operator()(archive* A) const { archive_read_free(A); }
};

QString entryName(archive_entry* E)
{
    if (const char* utf8 = archive_entry_pathname_utf8(E))
        return QString::fromUtf8(utf8);
    const char* raw = archive_entry_pathname(E);
    return raw ? QString::fromLocal8Bit(raw) : QString();
}

TArchiveMember member(archive_entry* E)
{
    TArchiveMember m;
    m.Name = entryName(E);
    m.Directory = archive_entry_filetype(E) == AE_IFDIR;
    if (archive_entry_size_is_set(E) && archive_entry_size(E) > 0)
        m.Size = archive_entry_size(E);
    if (archive_entry_mtime_is_set(E))
        m.Time = UnixTimeToDateTime(archive_entry_mtime(E)) + archive_entry_mtime_nsec(E) / 1e9 / kSecondsPerDay;
    return m;
}

} // namespace

bool TArchiveLister::List(const QString& Name, TProgress* Progress)
{
    FileName = Name;
    ErrorText.clear();
    Stopped = false;
    TInput in;
    in.Progress = Progress;
    in.Fd = OpenRegularFile(Name);
    if (in.Fd < 0) {
        ErrorText = QStringLiteral("cannot be opened");
        return false;
    }
    std::unique_ptr<archive, TReaderFree> reader(archive_read_new());
    archive* a = reader.get();
    // Only built-in decoders: nothing here may start an outside program.
    archive_read_support_format_7zip(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_gnutar(a);
    archive_read_support_format_iso9660(a);
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_zstd(a);
    archive_read_set_callback_data(a, &in);
    archive_read_set_read_callback(a, readBlock);
    archive_read_set_skip_callback(a, skipBytes);
    archive_read_set_seek_callback(a, seekTo);
    int r = archive_read_open1(a);
    int retries = 0;
    while (r == ARCHIVE_OK || r == ARCHIVE_WARN) {
        archive_entry* entry = nullptr;
        r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF)
            return true;
        if (r == ARCHIVE_RETRY && ++retries < kMaxRetriesInARow) {
            r = ARCHIVE_OK;
            continue;
        }
        if ((r != ARCHIVE_OK && r != ARCHIVE_WARN) || !entry)
            break;
        retries = 0;
        if (OnMember)
            OnMember(*this, member(entry));
        r = archive_read_data_skip(a);
    }
    Stopped = in.Stopped;
    const char* why = archive_error_string(a);
    ErrorText = why ? QString::fromLocal8Bit(why) : QStringLiteral("damaged");
    return false;
}

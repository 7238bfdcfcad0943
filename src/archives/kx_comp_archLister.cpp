// kx_comp_archLister.cpp: archive members through libarchive, read block by block
#include "archives/kx_comp_archLister.h"
#include "archives/kx_unit_ArchiveTime.h"
#include "archives/kx_unit_SevenZipHeader.h"
#include "base/kx_unit_Progress.h"
#include "platform/kx_unit_RegularFile.h"
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Small blocks: one block of a bzip2 stream can unpack to gigabytes, and Stop is asked
// between blocks.
constexpr size_t kBlockSize = 16 * 1024;
// libarchive asks again after a recoverable header error; a file that keeps asking is damaged.
constexpr int kMaxRetriesInARow = 16;
// Turns the fraction of a second in a member's time into a fraction of a day, the unit of
// TArchiveMember::Time.
constexpr double kSecondsPerDay = 86400.0;
// The literal carries a closing NUL as a seventh char, so comparisons must name the length 6 and
// not use sizeof.
const char kSevenZipSignature[] = "7z\xBC\xAF\x27\x1C";

// The state behind libarchive's callbacks, handed to them as their Data pointer. It owns the
// descriptor and the block buffer, so it must outlive the reader that calls back into it.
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
        // Stopped is sticky: after the first yes no more events are run, and later calls answer
        // yes at once. With no Progress the answer stays false.
        if (Progress && !Stopped) {
            Progress->ProcessEvents();
            Stopped = Progress->IsStopped();
        }
        return Stopped;
    }
};

// Hands libarchive a pointer into Buffer, not a copy, so the block is valid only until the next
// read. A return of 0 is the end of the file and -1 a failure whose text was set just before.
la_ssize_t readBlock(archive* A, void* Data, const void** Block)
{
    TInput* in = static_cast<TInput*>(Data);
    if (in->stopRequested()) {
        archive_set_error(A, ECANCELED, "stopped");
        return -1;
    }
    ssize_t n;
    // A signal can interrupt read before any byte arrives; that is no error of the file, so the
    // read is repeated.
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
    // Returning 0 means nothing was skipped, and libarchive then reads the bytes instead. After a
    // stop that read reaches readBlock, which reports the stop as an error.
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
    // libarchive wants the new absolute position back, which is what lseek returns, and a negative
    // code on failure.
    const off_t at = ::lseek(in->Fd, Offset, Whence);
    return at < 0 ? ARCHIVE_FATAL : at;
}

// Lets unique_ptr free the reader on each return path of List.
struct TReaderFree
{
    void operator()(archive* A) const { archive_read_free(A); }
};

// The UTF-8 form is null when the stored name cannot be converted; the raw bytes are then read in
// the local encoding. An entry with neither gives an empty name.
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
    // An unset or negative size leaves Size at 0, so a Size of 0 can also mean that the archive
    // does not state one.
    if (archive_entry_size_is_set(E) && archive_entry_size(E) > 0)
        m.Size = archive_entry_size(E);
    // Whole seconds are converted first and the nanoseconds added as part of a day: 500,000,000 ns
    // are 0.5 s, or about 0.0000058 days. Without a stored time, Time stays 0, meaning none.
    if (archive_entry_mtime_is_set(E))
        m.Time = UnixTimeToDateTime(archive_entry_mtime(E)) + archive_entry_mtime_nsec(E) / 1e9 / kSecondsPerDay;
    return m;
}

bool isSevenZip(int Fd)
{
    char head[6] = {};
    // pread leaves the file position at 0, where libarchive must begin reading. A file shorter
    // than six bytes gives a short count and so is not taken for 7z.
    return ::pread(Fd, head, sizeof head, 0) == sizeof head && std::memcmp(head, kSevenZipSignature, 6) == 0;
}

} // namespace

// The size is clamped before it is multiplied, so the product cannot overflow. An archive of
// 1,000,000 bytes may hold 1,000,000 members and unpack to 1,000,000,000 bytes. One of 100 bytes
// gets the floors: 1000 members and 67,108 * 1000 = 67,108,000 bytes, just under 64 MiB because
// the division rounds down.
TArchiveLimits TArchiveLimits::ForSize(int64_t ArchiveSize)
{
    TArchiveLimits limits;
    const int64_t size = std::max<int64_t>(ArchiveSize, 0);
    limits.MaxMembers = std::clamp<int64_t>(size, kMinMembers, kMaxMembers);
    limits.MaxUnpackedBytes
        = std::clamp(size, kMinUnpackedBytes / kMaxRatio, kMaxUnpackedBytes / kMaxRatio) * kMaxRatio;
    return limits;
}

// Opens the file, sets its limits, then alternates between reading a header and passing over that
// member's data. True is returned only when libarchive reports the end of the archive; the other
// exits leave a reason in ErrorText.
bool TArchiveLister::List(const QString& Name, TProgress* Progress)
{
    FileName = Name;
    ErrorText.clear();
    Stopped = false;
    // Declared before the reader and so destroyed after it: the descriptor and the buffer are
    // still there while libarchive closes.
    TInput in;
    in.Progress = Progress;
    in.Fd = OpenRegularFile(Name);
    if (in.Fd < 0) {
        ErrorText = QStringLiteral("cannot be opened");
        return false;
    }
    struct stat info
    {
    };
    fstat(in.Fd, &info);
    const TArchiveLimits limits = TArchiveLimits::ForSize(info.st_size);
    // Done before libarchive sees the file, and with the same member limit that the loop below
    // applies.
    if (isSevenZip(in.Fd) && !CheckSevenZipHeader(in.Fd, info.st_size, uint64_t(limits.MaxMembers), ErrorText))
        return false;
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
    // The callbacks and their data must be set before this call, which already reads the first
    // blocks to recognise the filters and the format.
    int r = archive_read_open1(a);
    // A compressed stream can only be passed over by unpacking it: its member data is read
    // block by block here, so the bytes are counted and Stop is asked between blocks. Plain
    // tar, ISO and 7z pass over member data by seeking (7z unpacks nothing to list).
    const bool unpacks = r == ARCHIVE_OK && archive_filter_count(a) > 1;
    int64_t members = 0;
    int64_t unpacked = 0;
    int retries = 0;
    // r carries the outcome of the previous step, be it the open, a header or a member's data, so
    // a failure in one of them ends the loop and reaches the error text below.
    while (r == ARCHIVE_OK || r == ARCHIVE_WARN) {
        archive_entry* entry = nullptr;
        r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF)
            return true;
        // Setting r back to OK keeps the loop going. Fifteen retries in a row are granted; the
        // sixteenth falls through to the break, and a header that is read resets the count.
        if (r == ARCHIVE_RETRY && ++retries < kMaxRetriesInARow) {
            r = ARCHIVE_OK;
            continue;
        }
        if ((r != ARCHIVE_OK && r != ARCHIVE_WARN) || !entry)
            break;
        retries = 0;
        // Counted before delivery: with a limit of 1000, the 1001st member ends the listing and
        // OnMember never sees it.
        if (++members > limits.MaxMembers) {
            ErrorText = QStringLiteral("more than %1 members").arg(limits.MaxMembers);
            return false;
        }
        const char* rawName = archive_entry_pathname(entry);
        if (rawName && std::strlen(rawName) > size_t(TArchiveLimits::kMaxNameBytes)) {
            ErrorText = QStringLiteral("a member name longer than %1 bytes").arg(TArchiveLimits::kMaxNameBytes);
            return false;
        }
        if (OnMember)
            OnMember(*this, member(entry));
        // Asked for each member too, since a run of members without data might otherwise pass
        // without an event being handled.
        if (in.stopRequested())
            break;
        if (!unpacks) {
            r = archive_read_data_skip(a);
            continue;
        }
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        // ErrorText gets the limit message as soon as the running total over the whole archive
        // passes it, so a single huge member is cut off partway.
        while ((r = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
            unpacked += int64_t(size);
            if (unpacked > limits.MaxUnpackedBytes) {
                ErrorText = QStringLiteral("unpacks to more than %1 bytes").arg(limits.MaxUnpackedBytes);
                return false;
            }
            if (in.stopRequested())
                break;
        }
        // The end of one member's data is not the end of the archive; left as EOF, r would end the
        // outer loop.
        if (r == ARCHIVE_EOF)
            r = ARCHIVE_OK;
        if (in.Stopped)
            break;
    }
    // A stop takes precedence over libarchive's own text, because a stopped read also shows up
    // there as an error. "damaged" stands in when the library gives no text.
    Stopped = in.Stopped;
    const char* why = archive_error_string(a);
    ErrorText = Stopped ? QStringLiteral("stopped") : why ? QString::fromLocal8Bit(why) : QStringLiteral("damaged");
    return false;
}

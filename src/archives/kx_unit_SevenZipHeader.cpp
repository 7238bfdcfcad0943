// kx_unit_SevenZipHeader.cpp: a walk of the 7z header property tree that only reads counts
#include "archives/kx_unit_SevenZipHeader.h"
#include <QByteArray>
#include <cstdlib>
#include <lzma.h>
#include <unistd.h>
#include <vector>

namespace {

// Walks a 7z header without unpacking any member, and refuses the archive when that header
// declares more than its bytes could hold. CheckSevenZipHeader reads the fixed start, loads the
// header it points to and, if that is itself packed, finds its first folder through streamsInfo
// and unpacks it with decode. It then steps over the stream records to reach the member count. The
// record functions share one TCursor per header, so each must consume exactly its own record or
// the next one is misread.
constexpr int kStartHeaderSize = 32;
// A header listing a million members with long names stays far below this.
constexpr int64_t kMaxHeaderBytes = 256LL << 20;
constexpr uint64_t kMaxCoders = 64;

enum : uint8_t {
    kEnd = 0x00,
    kHeader = 0x01,
    kArchiveProperties = 0x02,
    kAdditionalStreamsInfo = 0x03,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnpackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCrc = 0x0A,
    kFolder = 0x0B,
    kCodersUnpackSize = 0x0C,
    kNumUnpackStream = 0x0D,
    kEncodedHeader = 0x17,
};

// The first folder of a streams record: all an encoded header needs to be decoded.
struct TFirstFolder
{
    QByteArray CoderId;
    QByteArray Properties;
    uint64_t Coders = 0;
    // Counted from the end of the 32-byte start header, not from the start of the file.
    uint64_t PackPos = 0;
    uint64_t PackSize = 0;
    uint64_t UnpackSize = 0;
};

// Reading past the end yields zero and sets a flag, and no method clears a flag. A value is
// therefore fit to use only after Ok() has been tested.
class TCursor
{
public:
    explicit TCursor(const QByteArray& Bytes)
        : m_bytes(Bytes)
    {
    }
    // Malformed or truncated input. Kept apart from TooMany because CheckSevenZipHeader lets a
    // malformed header through but refuses an excessive count.
    bool Failed = false;
    // A count that sizes a table: it cannot exceed the bytes left to describe its items.
    bool TooMany = false;

    uint64_t Remaining() const { return uint64_t(m_bytes.size() - m_pos); }

    uint8_t Byte()
    {
        if (m_pos >= m_bytes.size()) {
            Failed = true;
            return 0;
        }
        return uint8_t(m_bytes[m_pos++]);
    }

    // The leading one bits of the first byte tell how many bytes follow, lowest first; its
    // remaining bits go on top. For 81 02 (hex), one byte follows: 0x02 | (0x01 << 8) = 258. A
    // first byte of FF takes eight more bytes.
    uint64_t Number()
    {
        const uint8_t first = Byte();
        uint8_t mask = 0x80;
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i) {
            if ((first & mask) == 0)
                return value | (uint64_t(first & (mask - 1)) << (8 * i));
            value |= uint64_t(Byte()) << (8 * i);
            mask >>= 1;
        }
        return value;
    }

    // The number is returned even when it is too large, so test Ok() before allocating from it.
    uint64_t Count()
    {
        const uint64_t n = Number();
        if (n > Remaining())
            TooMany = true;
        return n;
    }

    // The 64-bit comparison comes before the cast to qsizetype, so a huge length cannot turn
    // negative.
    QByteArray Bytes(uint64_t Count)
    {
        if (Count > Remaining()) {
            Failed = true;
            m_pos = m_bytes.size();
            return {};
        }
        const QByteArray part = m_bytes.mid(m_pos, qsizetype(Count));
        m_pos += qsizetype(Count);
        return part;
    }

    void Skip(uint64_t Count) { Bytes(Count); }
    bool Ok() const { return !Failed && !TooMany; }

    // A defined-bits vector, then four bytes of CRC for each defined item.
    void Digests(uint64_t Items)
    {
        // A nonzero first byte means that all items are defined and no bits follow. Otherwise bits
        // run from the highest down: 10 items with bytes A0 40 (hex) define items 0, 2 and 9, so
        // 12 bytes are skipped.
        uint64_t defined = Items;
        if (Byte() == 0) {
            defined = 0;
            uint8_t bits = 0;
            for (uint64_t i = 0; i < Items && Ok(); ++i) {
                if (i % 8 == 0)
                    bits = Byte();
                defined += (bits >> (7 - i % 8)) & 1;
            }
        }
        Skip(defined * 4);
    }

private:
    // Held by reference: the array must outlive the cursor.
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

void packInfo(TCursor& C, TFirstFolder& First)
{
    First.PackPos = C.Number();
    const uint64_t streams = C.Count();
    for (uint8_t id = uint8_t(C.Number()); id != kEnd && C.Ok(); id = uint8_t(C.Number())) {
        if (id == kSize) {
            for (uint64_t i = 0; i < streams && C.Ok(); ++i) {
                const uint64_t size = C.Number();
                if (i == 0)
                    First.PackSize = size;
            }
        } else if (id == kCrc) {
            C.Digests(streams);
        } else {
            C.Failed = true;
        }
    }
}

// Returns the folder's number of output streams.
uint64_t folder(TCursor& C, TFirstFolder* First)
{
    const uint64_t coders = C.Number();
    if (coders == 0 || coders > kMaxCoders) {
        C.Failed = true;
        return 0;
    }
    uint64_t inputs = 0;
    uint64_t outputs = 0;
    for (uint64_t i = 0; i < coders && C.Ok(); ++i) {
        // The low four bits are the length of the id; 0x10 announces stream counts, 0x20
        // properties. Without 0x10 a coder has one input and one output.
        const uint8_t flags = C.Byte();
        const QByteArray id = C.Bytes(flags & 0x0F);
        uint64_t in = 1;
        uint64_t out = 1;
        if (flags & 0x10) {
            in = C.Number();
            out = C.Number();
            // With the coder limit this keeps each sum within 64 * 64 = 4096, so the arithmetic
            // below cannot overflow.
            if (in > kMaxCoders || out > kMaxCoders)
                C.Failed = true;
        }
        inputs += in;
        outputs += out;
        QByteArray properties;
        if (flags & 0x20)
            properties = C.Bytes(C.Number());
        if (First && i == 0) {
            First->CoderId = id;
            First->Properties = properties;
            First->Coders = coders;
        }
    }
    // Guards the subtractions below: one input with three outputs would need two bind pairs and
    // leave -1 packed streams.
    if (!C.Ok() || outputs == 0 || inputs + 1 < outputs) {
        C.Failed = true;
        return 0;
    }
    const uint64_t bindPairs = outputs - 1;
    for (uint64_t i = 0; i < bindPairs && C.Ok(); ++i) {
        C.Number();
        C.Number();
    }
    const uint64_t packed = inputs - bindPairs;
    // The index of a single packed stream is implied. Two simple coders have 2 inputs and 1 bind
    // pair, leaving 1 packed stream and nothing to read; one coder with 4 inputs and 1 output
    // leaves 4 indexes.
    if (packed > 1)
        for (uint64_t i = 0; i < packed && C.Ok(); ++i)
            C.Number();
    return outputs;
}

void unpackInfo(TCursor& C, TFirstFolder& First, uint64_t& Folders, std::vector<bool>& FolderCrc)
{
    if (C.Number() != kFolder) {
        C.Failed = true;
        return;
    }
    Folders = C.Count();
    if (!C.Ok() || C.Byte() != 0) { // folders kept in another stream are not written by anyone
        C.Failed = true;
        return;
    }
    uint64_t outputs = 0;
    for (uint64_t i = 0; i < Folders && C.Ok(); ++i)
        outputs += folder(C, i == 0 ? &First : nullptr);
    if (!C.Ok() || C.Number() != kCodersUnpackSize) {
        C.Failed = true;
        return;
    }
    for (uint64_t i = 0; i < outputs && C.Ok(); ++i) {
        const uint64_t size = C.Number();
        if (i == 0)
            First.UnpackSize = size; // the last output is the folder's; a header has one coder
    }
    // Reached only after Folders has passed the count check, which bounds this allocation by the
    // header's size.
    FolderCrc.assign(size_t(Folders), false);
    for (uint8_t id = uint8_t(C.Number()); id != kEnd && C.Ok(); id = uint8_t(C.Number())) {
        if (id != kCrc) {
            C.Failed = true;
            break;
        }
        // Digests() would skip the same bytes, but subStreamsInfo() needs to know which folders
        // carry a CRC.
        uint64_t defined = Folders;
        const bool all = C.Byte() != 0;
        uint8_t bits = 0;
        for (uint64_t i = 0; i < Folders && C.Ok(); ++i) {
            if (!all && i % 8 == 0)
                bits = C.Byte();
            FolderCrc[size_t(i)] = all || ((bits >> (7 - i % 8)) & 1);
            if (!FolderCrc[size_t(i)])
                --defined;
        }
        C.Skip(defined * 4);
    }
}

void subStreamsInfo(TCursor& C, uint64_t Folders, const std::vector<bool>& FolderCrc)
{
    std::vector<uint64_t> perFolder(size_t(Folders), 1);
    uint8_t id = uint8_t(C.Number());
    if (id == kNumUnpackStream) {
        uint64_t total = 0;
        for (uint64_t i = 0; i < Folders && C.Ok(); ++i) {
            perFolder[size_t(i)] = C.Count();
            total += perFolder[size_t(i)];
            // A folder of n streams stores n - 1 sizes of at least one byte each, so the total may
            // exceed the bytes left by at most one per folder.
            if (total > C.Remaining() + Folders)
                C.TooMany = true;
        }
        id = uint8_t(C.Number());
    }
    if (id == kSize) {
        // A folder's last size is not stored, as it follows from the folder's unpacked size: 3
        // streams have 2 sizes here.
        for (uint64_t i = 0; i < Folders && C.Ok(); ++i)
            for (uint64_t j = 1; j < perFolder[size_t(i)] && C.Ok(); ++j)
                C.Number();
        id = uint8_t(C.Number());
    }
    while (id != kEnd && C.Ok()) {
        if (id != kCrc) {
            C.Failed = true;
            return;
        }
        uint64_t unknown = 0;
        // A folder with one stream and a CRC of its own needs no second digest. Folders of 1 (with
        // CRC), 3 and 1 (without) streams leave 0 + 3 + 1 = 4 digests.
        for (uint64_t i = 0; i < Folders; ++i)
            if (perFolder[size_t(i)] != 1 || !FolderCrc[size_t(i)])
                unknown += perFolder[size_t(i)];
        C.Digests(unknown);
        id = uint8_t(C.Number());
    }
}

void streamsInfo(TCursor& C, TFirstFolder& First)
{
    // Filled by unpackInfo() for subStreamsInfo(), which sees no folders if its record comes
    // first.
    uint64_t folders = 0;
    std::vector<bool> folderCrc;
    for (uint8_t id = uint8_t(C.Number()); id != kEnd && C.Ok(); id = uint8_t(C.Number())) {
        if (id == kPackInfo)
            packInfo(C, First);
        else if (id == kUnpackInfo)
            unpackInfo(C, First, folders, folderCrc);
        else if (id == kSubStreamsInfo)
            subStreamsInfo(C, folders, folderCrc);
        else
            C.Failed = true;
    }
}

// End of file or a read error gives a shorter array. The full Count is allocated up front, so the
// caller has to bound it.
QByteArray readAt(int Fd, int64_t Offset, int64_t Count)
{
    QByteArray bytes(qsizetype(Count), '\0');
    int64_t done = 0;
    while (done < Count) {
        const ssize_t n = ::pread(Fd, bytes.data() + done, size_t(Count - done), off_t(Offset + done));
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}

// The header an encoded header packs, when 7-Zip's way of packing it (one LZMA or LZMA2
// coder) is used; empty otherwise.
QByteArray decode(const QByteArray& Packed, const TFirstFolder& First)
{
    static const QByteArray lzma("\x03\x01\x01", 3);
    static const QByteArray lzma2("\x21", 1);
    lzma_filter filters[2] = { { LZMA_VLI_UNKNOWN, nullptr }, { LZMA_VLI_UNKNOWN, nullptr } };
    if (First.Coders != 1)
        return {};
    if (First.CoderId == lzma)
        filters[0].id = LZMA_FILTER_LZMA1;
    else if (First.CoderId == lzma2)
        filters[0].id = LZMA_FILTER_LZMA2;
    else
        return {};
    if (lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const uint8_t*>(First.Properties.constData()),
            size_t(First.Properties.size()))
        != LZMA_OK)
        return {};
    lzma_stream stream = LZMA_STREAM_INIT;
    QByteArray out;
    if (lzma_raw_decoder(&stream, filters) == LZMA_OK) {
        out.resize(qsizetype(First.UnpackSize));
        stream.next_in = reinterpret_cast<const uint8_t*>(Packed.constData());
        stream.avail_in = size_t(Packed.size());
        stream.next_out = reinterpret_cast<uint8_t*>(out.data());
        stream.avail_out = size_t(out.size());
        lzma_ret r = LZMA_OK;
        // A raw LZMA stream may lack an end marker, so a full output buffer must end the loop too.
        // Cut or damaged input still returns the part decoded so far.
        while (r == LZMA_OK && stream.avail_out > 0 && stream.avail_in > 0)
            r = lzma_code(&stream, LZMA_FINISH);
        out.truncate(qsizetype(stream.total_out));
    }
    lzma_end(&stream);
    // liblzma allocated the options with malloc(), as no allocator was given, and lzma_end() does
    // not release them.
    free(filters[0].options);
    return out;
}

// The ratio decides for small files, the fixed cap for larger ones: a file of 10,000 bytes may
// have a header of up to 10,000,000.
bool tooLarge(uint64_t Bytes, int64_t FileSize)
{
    return Bytes > uint64_t(kMaxHeaderBytes) || Bytes > uint64_t(FileSize) * 1000;
}

} // namespace

// True means only that no limit was exceeded: a file too short, out of range or malformed also
// gives true, with Error untouched. False comes with a text in Error.
bool CheckSevenZipHeader(int Fd, int64_t FileSize, uint64_t MaxMembers, QString& Error)
{
    const QByteArray start = readAt(Fd, 0, kStartHeaderSize);
    if (start.size() < kStartHeaderSize)
        return true;
    const auto u64 = [&](int At) {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = v << 8 | uint8_t(start[At + i]);
        return v;
    };
    const uint64_t offset = u64(12);
    const uint64_t size = u64(20);
    // Subtracting after the first test avoids offset + size, which could wrap around.
    if (offset > uint64_t(FileSize) || size > uint64_t(FileSize) - offset)
        return true;
    if (tooLarge(size, FileSize)) {
        Error = QStringLiteral("header of %1 bytes is too large").arg(size);
        return false;
    }
    QByteArray header = readAt(Fd, kStartHeaderSize + int64_t(offset), int64_t(size));
    TCursor encoded(header);
    if (encoded.Byte() == kEncodedHeader) {
        TFirstFolder first;
        streamsInfo(encoded, first);
        // Has to come before decode(), which allocates UnpackSize bytes, and before the Failed
        // test, which would let the header through.
        if (encoded.TooMany || tooLarge(first.UnpackSize, FileSize)) {
            Error = QStringLiteral("header declares more than its bytes can hold");
            return false;
        }
        if (encoded.Failed)
            return true;
        if (first.PackSize > uint64_t(FileSize) || first.PackPos > uint64_t(FileSize) - first.PackSize)
            return true;
        header = decode(readAt(Fd, kStartHeaderSize + int64_t(first.PackPos), int64_t(first.PackSize)), first);
        // An unsupported coder or a failed start of decoding ends here; the counts inside stay
        // unknown, so the archive is refused.
        if (header.isEmpty()) {
            Error = QStringLiteral("header packed in a way that cannot be checked");
            return false;
        }
    }
    TCursor c(header);
    if (c.Byte() != kHeader)
        return true;
    uint8_t id = c.Byte();
    if (id == kArchiveProperties) {
        for (uint64_t type = c.Number(); type != 0 && c.Ok(); type = c.Number())
            c.Skip(c.Number());
        id = c.Byte();
    }
    // The stream records are walked to get past them and to catch excessive counts; what is stored
    // here is not read.
    TFirstFolder unused;
    if (id == kAdditionalStreamsInfo) {
        streamsInfo(c, unused);
        id = c.Byte();
    }
    if (id == kMainStreamsInfo) {
        streamsInfo(c, unused);
        id = c.Byte();
    }
    uint64_t members = 0;
    // Stays zero when the header lists no files or parsing has failed before this point.
    if (id == kFilesInfo && c.Ok())
        members = c.Count();
    if (c.TooMany) {
        Error = QStringLiteral("header declares more than its bytes can hold");
        return false;
    }
    if (members > MaxMembers) {
        Error = QStringLiteral("more than %1 members").arg(MaxMembers);
        return false;
    }
    return true;
}

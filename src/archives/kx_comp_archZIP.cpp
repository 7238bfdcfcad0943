// kx_comp_archZIP.cpp: ZIP member listing from the central directory, local headers as fallback
#include "archives/kx_comp_archZIP.h"
#include "archives/kx_unit_ArchiveTime.h"
#include "base/kx_unit_ByteReader.h"
#include "base/kx_unit_SizeArith.h"
#include "platform/kx_unit_RegularFile.h"
#include "platform/kx_unit_Text8.h"
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

constexpr uint32_t kLocalHeaderSig = 0x04034B50;
constexpr uint32_t kCentralHeaderSig = 0x02014B50;
constexpr uint32_t kEndOfCentralSig = 0x06054B50;
constexpr uint32_t kZip64EndSig = 0x06064B50;
constexpr uint32_t kZip64LocatorSig = 0x07064B50;
constexpr uint32_t kDataDescriptorSig = 0x08074B50;

constexpr qint64 kEndRecordSize = 22;
constexpr qint64 kMaxCommentSize = 0xFFFF;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kZip64EndRecordSize = 56;
constexpr qint64 kCentralHeaderSize = 46;
constexpr qint64 kLocalHeaderSize = 26; // after the signature
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kNtfsExtraId = 0x000A;
constexpr uint16_t kExtendedTimeExtraId = 0x5455;
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr uint16_t kFlagDataDescriptor = 0x0008;

// A self-extracting file carries its own code first; the walk starts behind the usual stub.
constexpr qint64 kSfxStubSize = 14000;
// The walk looks at no more starting positions than this for the first local header.
constexpr int kMaxSearchBytes = 60000;

const char* const kKeyNoEntries = "txtzipmsg1";

[[noreturn]] void fail(const char* Key, const char* Text)
{
    throw EZipError(Key, Text);
}
[[noreturn]] void failReading()
{
    fail("txtzipmsg2", "Error reading Zip File");
}

// Extra fields used: ZIP64 sizes (only the values whose 32-bit field is 0xFFFFFFFF, in this
// order) and the precise modification time of the extended-timestamp and NTFS fields.
void applyExtraFields(QByteArrayView Extra, ZipDirEntry& Entry, uint32_t RawUncompressed, uint32_t RawCompressed)
{
    TByteReader r(Extra);
    while (r.Has(4)) {
        const uint16_t id = r.U16LE();
        const uint16_t size = r.U16LE();
        TByteReader f(r.View(size));
        if (r.Failed())
            return;
        switch (id) {
        case kZip64ExtraId:
            if (RawUncompressed == kZip64Marker) {
                const uint64_t v = f.U64LE();
                if (!f.Failed())
                    Entry.UncompressedSize = SizeFromUnsigned(v);
            }
            if (RawCompressed == kZip64Marker) {
                const uint64_t v = f.U64LE();
                if (!f.Failed())
                    Entry.CompressedSize = SizeFromUnsigned(v);
            }
            break;
        case kExtendedTimeExtraId:
            if (f.U8() & 0x01) {
                const int32_t unixSeconds = int32_t(f.U32LE());
                if (!f.Failed())
                    Entry.ModTimeUtc = UnixTimeToDateTime(unixSeconds);
            }
            break;
        case kNtfsExtraId:
            f.Skip(4); // reserved
            while (f.Has(4)) {
                const uint16_t tag = f.U16LE();
                const uint16_t tagSize = f.U16LE();
                TByteReader t(f.View(tagSize));
                if (tag == 0x0001 && tagSize >= 8) {
                    Entry.ModTimeUtc = WinFileTimeToDateTime(t.U64LE());
                    break;
                }
            }
            break;
        default:
            break;
        }
    }
}

struct CentralDirectory
{
    qint64 Start = 0;
    qint64 Size = 0;
    uint64_t Entries = 0;
    bool Zip64 = false;
};

// Where the central directory lies. Offsets are relative to the archive's start, which a
// self-extracting stub moves: when the directory is not at its recorded offset, it is looked
// for right before the end records instead.
bool locateCentralDirectory(QFile& File, CentralDirectory& Dir)
{
    const qint64 fileSize = File.size();
    const qint64 tailSize = std::min(fileSize, kEndRecordSize + kMaxCommentSize);
    const qint64 tailStart = fileSize - tailSize;
    const QByteArray tail = ReadAt(File, tailStart, tailSize);
    for (qint64 i = tail.size() - kEndRecordSize; i >= 0; --i) {
        if (PeekU32LE(tail, i) != kEndOfCentralSig)
            continue;
        const qint64 commentSize = PeekU16LE(tail, i + 20);
        if (i + kEndRecordSize + commentSize > tail.size())
            continue;
        const qint64 endPos = tailStart + i;
        uint64_t entries = PeekU16LE(tail, i + 10);
        uint64_t size = PeekU32LE(tail, i + 12);
        uint64_t offset = PeekU32LE(tail, i + 16);
        qint64 dirEnd = endPos;
        bool zip64 = false;
        const QByteArray locator = ReadAt(File, endPos - kZip64LocatorSize, kZip64LocatorSize);
        if (endPos >= kZip64LocatorSize && PeekU32LE(locator, 0) == kZip64LocatorSig) {
            const uint64_t recorded = PeekU32LE(locator, 8) | uint64_t(PeekU32LE(locator, 12)) << 32;
            const qint64 adjacent = endPos - kZip64LocatorSize - kZip64EndRecordSize;
            for (const uint64_t pos : { recorded, uint64_t(std::max<qint64>(adjacent, 0)) }) {
                if (pos > uint64_t(endPos))
                    continue;
                const QByteArray rec = ReadAt(File, qint64(pos), kZip64EndRecordSize);
                if (rec.size() < kZip64EndRecordSize || PeekU32LE(rec, 0) != kZip64EndSig)
                    continue;
                TByteReader r(rec);
                r.Seek(32);
                entries = r.U64LE();
                size = r.U64LE();
                offset = r.U64LE();
                dirEnd = qint64(pos);
                zip64 = true;
                break;
            }
        }
        if (size > uint64_t(dirEnd))
            continue;
        // An empty directory counts only where it says it is: an end record alone after local
        // headers is damage, not an empty archive.
        if (size == 0 && entries == 0) {
            if (offset != uint64_t(dirEnd))
                continue;
            Dir = { dirEnd, 0, 0, zip64 };
            return true;
        }
        const qint64 adjusted = dirEnd - qint64(size);
        for (const uint64_t start : { offset, uint64_t(adjusted) }) {
            if (start > uint64_t(dirEnd) || start + size > uint64_t(dirEnd))
                continue;
            if (PeekU32LE(ReadAt(File, qint64(start), 4), 0) == kCentralHeaderSig) {
                Dir = { qint64(start), qint64(size), entries, zip64 };
                return true;
            }
        }
    }
    return false;
}

// Reads the local header after its signature; false when the header or name is cut short.
bool readLocalHeader(QFile& File, ZipDirEntry& Entry, QByteArray& Extra)
{
    const QByteArray head = File.read(kLocalHeaderSize);
    if (head.size() < kLocalHeaderSize)
        return false;
    TByteReader r(head);
    Entry.VersionNeeded = r.U16LE();
    Entry.Flags = r.U16LE();
    Entry.Method = r.U16LE();
    Entry.ModTime = r.U16LE();
    Entry.ModDate = r.U16LE();
    Entry.CRC32 = r.U32LE();
    const uint32_t compressed = r.U32LE();
    const uint32_t uncompressed = r.U32LE();
    Entry.FileNameLength = r.U16LE();
    Entry.ExtraFieldLength = r.U16LE();
    Entry.CompressedSize = compressed;
    Entry.UncompressedSize = uncompressed;
    const QByteArray name = File.read(Entry.FileNameLength);
    if (name.size() < Entry.FileNameLength)
        return false;
    Entry.FileName = DecodeText8(name);
    Extra = File.read(Entry.ExtraFieldLength);
    applyExtraFields(Extra, Entry, uncompressed, compressed);
    return true;
}

// Searches the first local header signature, looking at every byte as a possible start.
bool searchLocalHeader(QFile& File, int& Counted)
{
    uint32_t window = 0;
    int read = 0;
    char c;
    while (File.getChar(&c) && ++Counted <= kMaxSearchBytes + 3) {
        window = (window >> 8) | uint32_t(uint8_t(c)) << 24;
        if (++read >= 4 && window == kLocalHeaderSig)
            return true;
    }
    return false;
}

// After a member whose sizes follow its data, the data descriptor right before the next
// record gives them.
void takeDataDescriptor(QFile& File, qint64 NextRecord, ZipDirEntry& Entry)
{
    const qint64 back = File.pos();
    for (const qint64 size : { qint64(16), qint64(24) }) {
        const QByteArray d = ReadAt(File, NextRecord - size, size);
        if (d.size() != size || PeekU32LE(d, 0) != kDataDescriptorSig)
            continue;
        TByteReader r(d);
        r.Skip(4);
        Entry.CRC32 = r.U32LE();
        const bool wide = size == 24;
        Entry.CompressedSize = wide ? SizeFromUnsigned(r.U64LE()) : r.U32LE();
        Entry.UncompressedSize = wide ? SizeFromUnsigned(r.U64LE()) : r.U32LE();
        break;
    }
    File.seek(back);
}

} // namespace

void TZip::SetZipFilename(const QString& FileName)
{
    m_zipFilename = FileName;
    read();
}

void TZip::message(int32_t Code, const QString& Text)
{
    if (OnMessage)
        OnMessage(*this, Code, Text);
}

void TZip::read()
{
    m_entries.clear();
    QFile file(m_zipFilename);
    if (m_zipFilename.isEmpty() || !QFileInfo(file).isFile()) {
        if (OnDirUpdate)
            OnDirUpdate(*this);
        return;
    }
    // Entries read before an error are delivered before the error reaches the caller.
    struct DeliverOnExit
    {
        TZip& Zip;
        QFile& File;
        ~DeliverOnExit()
        {
            File.close();
            if (Zip.OnDirUpdate)
                Zip.OnDirUpdate(Zip);
        }
    } deliver { *this, file };
    if (!OpenRegularFile(file, m_zipFilename))
        failReading();
    if (!readCentralDirectory(file)) {
        m_entries.clear();
        file.seek(0);
        walkLocalHeaders(file);
    }
}

bool TZip::readCentralDirectory(QFile& File)
{
    CentralDirectory dir;
    if (!locateCentralDirectory(File, dir))
        return false;
    const QByteArray data = ReadAt(File, dir.Start, dir.Size);
    if (data.size() != dir.Size)
        return false;
    TByteReader r(data);
    m_entries.reserve(size_t(std::min<uint64_t>(dir.Entries, uint64_t(dir.Size / kCentralHeaderSize))));
    while (r.Has(kCentralHeaderSize) && PeekU32LE(data, r.Pos()) == kCentralHeaderSig) {
        r.Skip(4 + 2); // signature, version made by
        ZipDirEntry e;
        e.VersionNeeded = r.U16LE();
        e.Flags = r.U16LE();
        e.Method = r.U16LE();
        e.ModTime = r.U16LE();
        e.ModDate = r.U16LE();
        e.CRC32 = r.U32LE();
        const uint32_t compressed = r.U32LE();
        const uint32_t uncompressed = r.U32LE();
        e.FileNameLength = r.U16LE();
        e.ExtraFieldLength = r.U16LE();
        const uint16_t commentLength = r.U16LE();
        r.Skip(2 + 2 + 4 + 4); // disk, internal and external attributes, local header offset
        e.CompressedSize = compressed;
        e.UncompressedSize = uncompressed;
        e.FileName = DecodeText8(r.View(e.FileNameLength));
        applyExtraFields(r.View(e.ExtraFieldLength), e, uncompressed, compressed);
        r.Skip(commentLength);
        if (r.Failed())
            return false;
        m_entries.push_back(std::move(e));
    }
    // More than 65535 members without ZIP64 records: writers keep only the low 16 bits.
    const uint64_t found = m_entries.size();
    return dir.Zip64 ? found == dir.Entries : (found & 0xFFFF) == dir.Entries;
}

void TZip::walkLocalHeaders(QFile& File)
{
    const qint64 fileSize = File.size();
    if (m_zipFilename.endsWith(QLatin1String(".EXE"), Qt::CaseInsensitive))
        File.seek(std::min(kSfxStubSize, fileSize));
    int counted = 0;
    if (!searchLocalHeader(File, counted)) {
        message(kNoEntriesFound, QStringLiteral("No valid zip entries found"));
        return;
    }
    uint32_t sig = kLocalHeaderSig;
    bool resyncing = false;
    for (;;) {
        const bool known = sig == kLocalHeaderSig || sig == kCentralHeaderSig || sig == kEndOfCentralSig;
        if (known && resyncing && (m_entries.back().Flags & kFlagDataDescriptor))
            takeDataDescriptor(File, File.pos() - 4, m_entries.back());
        resyncing = resyncing && !known;
        if (sig == kCentralHeaderSig || sig == kEndOfCentralSig)
            return;
        if (sig == kLocalHeaderSig) {
            const qint64 headerStart = File.pos() - 4;
            ZipDirEntry e;
            QByteArray extra;
            const bool complete = readLocalHeader(File, e, extra);
            const qint64 p = File.pos() - extra.size();
            // The member's data must lie inside the file (the walk runs where there is no end
            // record to keep room for).
            const qint64 room = fileSize - p - e.ExtraFieldLength;
            const bool fits = complete && e.CompressedSize <= room;
            if (!fits) {
                if (!m_entries.empty())
                    complete ? fail("txtzipmsg4", "Error 3 reading Zip file")
                             : fail("txtzipmsg3", "Error 2 reading Zip file");
                // The first header found was damaged: search on right behind its signature.
                File.seek(headerStart + 4);
                if (!searchLocalHeader(File, counted)) {
                    message(kNoEntriesFound, QStringLiteral("No valid zip entries found"));
                    return;
                }
                continue;
            }
            if (File.pos() != p + e.ExtraFieldLength)
                fail("txtzipmsg5", "Error 4 reading Zip file");
            if (!File.seek(p + e.ExtraFieldLength + e.CompressedSize))
                fail("txtzipmsg6", "Error 5 reading Zip file");
            m_entries.push_back(std::move(e));
            const QByteArray next = File.read(4);
            if (next.size() < 4)
                failReading();
            sig = PeekU32LE(next, 0);
            continue;
        }
        // Not a record: slide on byte by byte (sizes held in a data descriptor leave the walk
        // inside the member's data, and the next header need not be aligned to anything).
        char c;
        if (!File.getChar(&c))
            failReading();
        sig = (sig >> 8) | uint32_t(uint8_t(c)) << 24;
        resyncing = true;
    }
}

double ZipDirEntry::MemberTime() const
{
    return ModTimeUtc != 0 ? ModTimeUtc : DosDateTimeToDateTime(DosDateTime());
}

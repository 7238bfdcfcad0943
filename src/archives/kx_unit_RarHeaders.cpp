// kx_unit_RarHeaders.cpp: RAR 4 and RAR 5 block headers, read from the published formats
#include "archives/kx_unit_RarHeaders.h"
#include "base/kx_unit_ByteReader.h"
#include "platform/kx_unit_Text8.h"
#include <QDate>
#include <QIODevice>
#include <array>
#include <ctime>

namespace {

// Walks the block headers of a RAR 4 or RAR 5 archive and fills a TRarFileHeader for one member at
// a time, without unpacking anything. Open must come first: it finds the signature, picks the
// format and checks the main header. Next then runs next4 or next5 until a member, the end or
// damage turns up. They share m_pos, the offset of the next block, which moves past a block's
// header and data once the block is accepted. A header's checksum is compared before member fields
// are filled in.
const QByteArrayView kRar4Signature("Rar!\x1a\x07\x00", 7);
const QByteArrayView kRar5Signature("Rar!\x1a\x07\x01\x00", 8);
// Self-extracting archives carry their code first; the signature is looked for this far.
constexpr qint64 kMaxSfxStub = 1 << 20;
// RAR 5 limits a header to 2 MiB; anything larger is damage, not a header to allocate.
constexpr uint64_t kMaxRar5HeaderSize = 2 * 1024 * 1024;
// Checksum 2, type 1, flags 2 and size 2 bytes, the start common to RAR 4 blocks.
constexpr qint64 kRar4BaseHeaderSize = 7;
// The base header plus the fixed file fields up to the attributes; the high size halves, name,
// salt and times follow it.
constexpr qint64 kRar4FileHeaderSize = 32;
// A header is read in one piece of this size when it fits, so a listing costs one read per member.
constexpr qint64 kFirstRead = 512;
constexpr int64_t kFileTimeUnixOffset = 11644473600; // seconds from 1601 to 1970
constexpr uint64_t kTicksPerSecond = 10000000;

// RAR 4 block types and flags.
constexpr uint8_t kRar4Main = 0x73;
constexpr uint8_t kRar4File = 0x74;
constexpr uint8_t kRar4End = 0x7B;
constexpr uint16_t kRar4LongBlock = 0x8000;
constexpr uint16_t kRar4MainVolume = 0x0001;
constexpr uint16_t kRar4MainSolid = 0x0008;
constexpr uint16_t kRar4MainEncryptedHeaders = 0x0080;
constexpr uint16_t kRar4EndNextVolume = 0x0001;
constexpr uint16_t kRar4SplitBefore = 0x0001;
constexpr uint16_t kRar4SplitAfter = 0x0002;
constexpr uint16_t kRar4Password = 0x0004;
constexpr uint16_t kRar4Solid = 0x0010;
constexpr uint16_t kRar4DirectoryMask = 0x00E0;
constexpr uint16_t kRar4Large = 0x0100;
constexpr uint16_t kRar4Unicode = 0x0200;
constexpr uint16_t kRar4Salt = 0x0400;
constexpr uint16_t kRar4ExtTime = 0x1000;
// Also reported for RAR 5 members made on Unix, so users of HostOS see one numbering for both
// formats.
constexpr unsigned kHostUnix4 = 3;
constexpr uint32_t kUnixTypeMask = 0xF000;
constexpr uint32_t kUnixSymlink = 0xA000;

// RAR 5 header types and flags.
constexpr uint64_t kRar5Main = 1;
constexpr uint64_t kRar5File = 2;
constexpr uint64_t kRar5Encryption = 4;
constexpr uint64_t kRar5End = 5;
constexpr uint64_t kRar5HasExtra = 0x01;
constexpr uint64_t kRar5HasData = 0x02;
constexpr uint64_t kRar5SplitBefore = 0x08;
constexpr uint64_t kRar5SplitAfter = 0x10;
constexpr uint64_t kRar5MainVolume = 0x01;
constexpr uint64_t kRar5MainVolumeNumber = 0x02;
constexpr uint64_t kRar5MainSolid = 0x04;
constexpr uint64_t kRar5EndNotLast = 0x01;
constexpr uint64_t kRar5FileDirectory = 0x01;
constexpr uint64_t kRar5FileTime = 0x02;
constexpr uint64_t kRar5FileCrc = 0x04;
constexpr uint64_t kRar5RecordEncryption = 1;
constexpr uint64_t kRar5RecordTime = 3;
constexpr uint64_t kRar5RecordRedirection = 5;
constexpr uint64_t kRar5EncryptionMacChecksums = 0x02;
constexpr uint64_t kRar5HostUnix = 1;

constexpr unsigned kAttrReadOnly = 0x01;
constexpr unsigned kAttrDirectory = 0x10;
constexpr unsigned kAttrArchive = 0x20;

// Lookup table of the reflected CRC-32, built once on the first call and shared afterwards.
const std::array<uint32_t, 256>& crcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied only for a set bit, without a branch.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// At most ten bytes: a longer run of continuation bits is damage.
uint64_t readVint(TByteReader& R, bool& Ok)
{
    // Seven bits per byte, lowest group first, with the top bit meaning that more follow: 0x96
    // 0x01 gives 22 + (1 << 7) = 150. Ok is cleared on failure but not set on success, so callers
    // can read several values and test it once.
    uint64_t value = 0;
    for (int shift = 0; shift < 70; shift += 7) {
        const uint8_t b = R.U8();
        if (R.Failed())
            break;
        value |= shift < 64 ? uint64_t(b & 0x7F) << shift : 0;
        if (!(b & 0x80))
            return value;
    }
    Ok = false;
    return 0;
}

// Seconds of the MS-DOS fields as if they were UTC, from 1601: the stored wall clock, kept.
uint64_t dosToFileTime(uint32_t Dos)
{
    static const qint64 k1601 = QDate(1601, 1, 1).toJulianDay();
    const QDate date(1980 + int(Dos >> 25), int(Dos >> 21) & 0x0F, int(Dos >> 16) & 0x1F);
    // 0 stands for no time; rar4ExtendedMtime relies on it and adds no fraction to such a value.
    if (!date.isValid())
        return 0;
    const uint64_t seconds = uint64_t(date.toJulianDay() - k1601) * 86400 + ((Dos >> 11) & 0x1F) * 3600
        + ((Dos >> 5) & 0x3F) * 60 + (Dos & 0x1F) * 2;
    return seconds * kTicksPerSecond;
}

uint32_t unixToDos(int64_t Seconds)
{
    const time_t t = time_t(Seconds);
    // The year field has seven bits counted from 1980, so only 1980 to 2107 can be expressed;
    // anything else gives 0.
    tm f {};
    if (!gmtime_r(&t, &f) || f.tm_year < 80 || f.tm_year > 207)
        return 0;
    // Seconds are stored halved, so an odd second is rounded down: 2024-01-02 03:04:05 becomes
    // 0x58221882, which reads back as 03:04:04.
    return uint32_t(f.tm_year - 80) << 25 | uint32_t(f.tm_mon + 1) << 21 | uint32_t(f.tm_mday) << 16
        | uint32_t(f.tm_hour) << 11 | uint32_t(f.tm_min) << 5 | uint32_t(f.tm_sec / 2);
}

uint32_t fileTimeToDos(uint64_t FileTime)
{
    return unixToDos(int64_t(FileTime / kTicksPerSecond) - kFileTimeUnixOffset);
}

// RAR 4 names with the Unicode flag: the 8-bit name, a zero, then the wide name packed against it.
QString decodeRar4Unicode(QByteArrayView Ascii, QByteArrayView Packed)
{
    QString name;
    TByteReader in(Packed);
    // The first packed byte is a high byte shared by the whole name, which lets characters of one
    // alphabet take a single byte.
    const uint8_t high = in.U8();
    unsigned flags = 0;
    int flagBits = 0;
    constexpr qsizetype kMaxUnits = 2048;
    while (!in.AtEnd() && !in.Failed() && name.size() < kMaxUnits) {
        // One flag byte serves four steps, two bits at a time from the top. With the shared high
        // byte 0x04, flags 0x40 and then 0x16 select case 1 and give U+0416.
        if (flagBits == 0) {
            flags = in.U8();
            flagBits = 8;
        }
        switch (flags >> 6 & 3) {
        case 0:
            name += QChar(char16_t(in.U8()));
            break;
        case 1:
            name += QChar(char16_t(in.U8() | high << 8));
            break;
        case 2:
            name += QChar(char16_t(in.U16LE()));
            break;
        default: {
            // A run taken from the 8-bit name at the position already reached in the result. The
            // current length of name is the index into Ascii, so the bound in the loops below also
            // stops a run at the end of Ascii.
            const uint8_t length = in.U8();
            // The top bit asks for a shifted run: length 0x83 means 3 + 2 = 5 characters, with the
            // correction added to the low byte modulo 256 and the shared high byte put on top.
            if (length & 0x80) {
                const uint8_t correction = in.U8();
                for (int n = (length & 0x7F) + 2; n > 0 && name.size() < Ascii.size(); --n)
                    name += QChar(char16_t(((uint8_t(Ascii[name.size()]) + correction) & 0xFF) | high << 8));
            } else {
                for (int n = length + 2; n > 0 && name.size() < Ascii.size(); --n)
                    name += QChar(char16_t(uint8_t(Ascii[name.size()])));
            }
            break;
        }
        }
        flags = (flags << 2) & 0xFF;
        flagBits -= 2;
    }
    // A name cut short is dropped whole, and next4 then falls back to the 8-bit name.
    return in.Failed() ? QString() : name;
}

// The precise modification time of RAR 4's extended time field (reminder in 100 ns units).
uint64_t rar4ExtendedMtime(TByteReader& In, uint32_t DosTime)
{
    // Four groups of four bits, the modification time in the topmost. In a group, 8 means present,
    // 4 adds one second and the low two bits count the fraction bytes.
    const uint16_t flags = In.U16LE();
    uint64_t mtime = 0;
    for (int i = 0; i < 4 && !In.Failed(); ++i) {
        const unsigned mode = flags >> ((3 - i) * 4);
        if (!(mode & 8))
            continue;
        // The modification time refines the MS-DOS time of the file header; the later times bring
        // their own four bytes, which are read only to get past them.
        const uint32_t dos = i == 0 ? DosTime : In.U32LE();
        const int count = int(mode & 3);
        uint32_t reminder = 0;
        // Missing bytes are the low ones: with two bytes they go to bits 8 to 23, and the lowest
        // eight bits stay zero.
        for (int j = 0; j < count; ++j)
            reminder |= uint32_t(In.U8()) << ((j + 3 - count) * 8);
        if (i == 0 && !In.Failed()) {
            mtime = dosToFileTime(dos);
            // MS-DOS time counts in steps of two seconds, so the flag restores the odd second
            // before the fraction is added.
            if (mtime)
                mtime += (mode & 4 ? kTicksPerSecond : 0) + reminder;
        }
    }
    // A field that ends early in any of the four times gives up the modification time too.
    return In.Failed() ? 0 : mtime;
}

} // namespace

uint32_t RarCrc32(const char* Data, qsizetype Size, uint32_t Crc)
{
    const auto& table = crcTable();
    // Undoes the final inversion of an earlier result, so passing that result as Crc continues the
    // checksum over a further piece of data; 0 starts a new one.
    uint32_t c = ~Crc;
    for (qsizetype i = 0; i < Size; ++i)
        c = table[(c ^ uint8_t(Data[i])) & 0xFF] ^ (c >> 8);
    return ~c;
}

// Assigning a fresh walker clears position, flags and damage marks, so one object can be opened
// again for another archive. Only the address of Device is kept: it has to outlive the calls of
// Next.
TRarHeaderWalker::TOpen TRarHeaderWalker::Open(QIODevice& Device)
{
    *this = TRarHeaderWalker();
    m_device = &Device;
    m_size = Device.size();
    // The extra bytes let a signature that starts exactly at the search limit still be read in
    // full.
    const QByteArray head = ReadAt(Device, 0, kMaxSfxStub + kRar5Signature.size());
    const qsizetype at4 = head.indexOf(kRar4Signature);
    const qsizetype at5 = head.indexOf(kRar5Signature);
    if (at4 < 0 && at5 < 0)
        return TOpen::NotRar;
    // The earlier signature wins, since a later match may be just bytes inside the archive's data.
    // Both searches give -1 when nothing is found, hence the tests before comparing.
    Rar5 = at5 >= 0 && (at4 < 0 || at5 < at4);
    m_pos = Rar5 ? at5 + kRar5Signature.size() : at4 + kRar4Signature.size();
    // A damaged main header still makes a RAR file: its listing reports the damage.
    m_mainDamaged = !(Rar5 ? openMain5() : openMain4());
    return TOpen::Opened;
}

bool TRarHeaderWalker::openMain4()
{
    const QByteArray h = ReadAt(*m_device, m_pos, kRar4BaseHeaderSize + 6);
    TByteReader r(h);
    const uint16_t crc = r.U16LE();
    const uint8_t type = r.U8();
    const uint16_t flags = r.U16LE();
    const uint16_t size = r.U16LE();
    if (r.Failed() || type != kRar4Main || size < kRar4BaseHeaderSize || size > h.size())
        return false;
    // Archives with an old-style comment checksum only the first 13 bytes of the main header.
    const bool crcOk = (RarCrc32(h.constData() + 2, size - 2) & 0xFFFF) == crc
        || (RarCrc32(h.constData() + 2, std::min<qsizetype>(size, 13) - 2) & 0xFFFF) == crc;
    if (!crcOk)
        return false;
    Volume = flags & kRar4MainVolume;
    Solid = flags & kRar4MainSolid;
    // With encrypted headers nothing behind this block can be read, so Next answers 12 at once.
    EncryptedHeaders = flags & kRar4MainEncryptedHeaders;
    // The early returns leave m_pos where it was; Open then marks the main header damaged and Next
    // reads no block.
    m_pos += size;
    return true;
}

bool TRarHeaderWalker::openMain5()
{
    const QByteArray h = ReadAt(*m_device, m_pos, kFirstRead);
    TByteReader r(h);
    const uint32_t crc = r.U32LE();
    bool ok = true;
    const uint64_t size = readVint(r, ok);
    // The size counts the bytes behind the size field, so this position is needed to find where
    // the header ends.
    const qsizetype sizeEnd = r.Pos();
    // The main header has to lie within this single read; a longer one counts as damaged.
    if (r.Failed() || !ok || size == 0 || qint64(size) > h.size() - sizeEnd)
        return false;
    // The checksum covers the size field and the header, but not its own four bytes.
    if (RarCrc32(h.constData() + 4, sizeEnd - 4 + qsizetype(size)) != crc)
        return false;
    const uint64_t type = readVint(r, ok);
    // This block stands before the main header, which is itself encrypted then, so Volume and
    // Solid keep their defaults.
    if (type == kRar5Encryption) {
        EncryptedHeaders = true;
        return ok;
    }
    const uint64_t flags = readVint(r, ok);
    if (!ok || type != kRar5Main)
        return false;
    // These two sizes are read only to reach the archive flags behind them.
    if (flags & kRar5HasExtra)
        readVint(r, ok);
    if (flags & kRar5HasData)
        readVint(r, ok);
    const uint64_t archiveFlags = readVint(r, ok);
    Volume = archiveFlags & kRar5MainVolume;
    Solid = archiveFlags & kRar5MainSolid;
    if (archiveFlags & kRar5MainVolumeNumber)
        readVint(r, ok);
    m_pos += sizeEnd + qint64(size);
    return ok;
}

// Header is meaningful only when the result is 0; with 12 it may be partly filled. Both 10 and 12
// are lasting: the position stays at the end or at the bad block, so a further call gives the same
// answer.
int TRarHeaderWalker::Next(TRarFileHeader& Header)
{
    constexpr int kEnd = 10;
    constexpr int kBadData = 12;
    if (!m_device || EncryptedHeaders || m_mainDamaged)
        return kBadData;
    for (;;) {
        // Reached when an archive has no end block, or when a member's data is said to run past
        // the end of the file.
        if (m_pos >= m_size) {
            // A volume cut right after a member split over its end: the set goes on.
            m_nextVolume = m_nextVolume || (Volume && m_lastSplitAfter);
            return kEnd;
        }
        const qint64 before = m_pos;
        // Negative means a block that is not a member, so the loop goes on to the one behind it.
        const int r = Rar5 ? next5(Header) : next4(Header);
        if (r >= 0)
            return r;
        if (m_pos <= before)
            return kBadData; // never read the same block twice
    }
}

// Returns 0 for a file header, 10 at the end block, 12 for damage, -1 for a block passed over.
int TRarHeaderWalker::next4(TRarFileHeader& Header)
{
    const QByteArray first = ReadAt(*m_device, m_pos, kFirstRead);
    TByteReader r(first);
    const uint16_t crc = r.U16LE();
    const uint8_t type = r.U8();
    const uint16_t flags = r.U16LE();
    const uint16_t size = r.U16LE();
    if (r.Failed() || size < kRar4BaseHeaderSize)
        return 12;
    // Only a header longer than the first read costs a second one: 600 bytes are read again whole,
    // 80 bytes are cut from what is there.
    const QByteArray h = size <= first.size() ? first.left(size) : ReadAt(*m_device, m_pos, size);
    // RAR 4 keeps the low 16 bits of the CRC-32, taken from behind the checksum field to the end
    // of the header.
    if (h.size() < size || (RarCrc32(h.constData() + 2, size - 2) & 0xFFFF) != crc)
        return 12;
    r = TByteReader(h);
    r.Seek(kRar4BaseHeaderSize);
    // A file header's packed size stands where other blocks keep their data size.
    uint64_t dataSize = ((flags & kRar4LongBlock) || type == kRar4File) ? r.U32LE() : 0;
    if (type == kRar4End) {
        m_nextVolume = flags & kRar4EndNextVolume;
        // Anything behind the end block is ignored, and the next call finds the end straight away.
        m_pos = m_size;
        return 10;
    }
    if (type != kRar4File) {
        m_pos += size + qint64(dataSize);
        return -1;
    }
    if (size < kRar4FileHeaderSize)
        return 12;
    Header = TRarFileHeader();
    Header.UnpackedSize = r.U32LE();
    Header.HostOS = r.U8();
    Header.FileCRC = r.U32LE();
    Header.DosTime = r.U32LE();
    Header.UnpVer = r.U8();
    Header.Method = r.U8();
    const uint16_t nameSize = r.U16LE();
    const uint32_t attributes = r.U32LE();
    // Members of 4 GiB and more keep the high halves here, packed before unpacked: low 0 with high
    // 1 is 4294967296 bytes. They have to be read in any case where the flag is set, as the name
    // starts behind them.
    if (flags & kRar4Large) {
        dataSize |= uint64_t(r.U32LE()) << 32;
        Header.UnpackedSize |= uint64_t(r.U32LE()) << 32;
    }
    const QByteArrayView rawName = r.View(nameSize);
    // The salt lies between the name and the extended time, which would be read from the wrong
    // place without this step.
    if (flags & kRar4Salt)
        r.Skip(8);
    // Tested before the extended time is read, so a damaged time field costs the member its
    // precise time and not its entry.
    if (r.Failed())
        return 12;
    if (flags & kRar4ExtTime)
        Header.FileTime = rar4ExtendedMtime(r, Header.DosTime);

    // With the Unicode flag the 8-bit name ends at the first zero and the packed one follows.
    // Without a zero there is no packed part, and the whole field is decoded as 8-bit text.
    const qsizetype zero = rawName.indexOf('\0');
    const QByteArrayView ascii = zero >= 0 ? rawName.first(zero) : rawName;
    if ((flags & kRar4Unicode) && zero >= 0)
        Header.Name = decodeRar4Unicode(ascii, rawName.sliced(zero + 1));
    if (Header.Name.isEmpty())
        Header.Name = DecodeText8(ascii);
    Header.Name.replace(u'\\', u'/'); // the separator of archives made on Windows
    // Keeps the 8-bit form even when Name came from the packed Unicode part, so the two can
    // differ.
    Header.Name8 = ascii.toByteArray().replace('\\', '/');
    Header.PackedSize = dataSize;
    // All three bits must be set; a value with only some of them belongs to a file.
    Header.Directory = (flags & kRar4DirectoryMask) == kRar4DirectoryMask;
    Header.Encrypted = flags & kRar4Password;
    Header.Solid = flags & kRar4Solid;
    Header.SplitBefore = flags & kRar4SplitBefore;
    Header.SplitAfter = flags & kRar4SplitAfter;
    // A part of a split member carries the checksum of that part only.
    Header.CRCStored = !Header.Directory && !Header.SplitAfter && !Header.SplitBefore;
    // The attributes are a Unix mode here and are turned into MS-DOS bits: a file without any
    // write permission, such as 0444, becomes 0x21, and a folder with 0755 becomes 0x10.
    if (Header.HostOS == kHostUnix4) {
        Header.Attributes
            = (Header.Directory ? kAttrDirectory : kAttrArchive) | ((attributes & 0222) ? 0 : kAttrReadOnly);
        // A link's data is its target's name: the link itself has no size, as archivers list it.
        if ((attributes & kUnixTypeMask) == kUnixSymlink)
            Header.UnpackedSize = 0;
    } else {
        Header.Attributes = attributes;
    }
    m_lastSplitAfter = Header.SplitAfter;
    // The cap keeps a huge size from overflowing the sum and still puts the position behind the
    // end of the file, where Next stops.
    m_dataEnd = m_pos + size + qint64(std::min<uint64_t>(dataSize, uint64_t(m_size) + 1));
    m_pos = m_dataEnd;
    return 0;
}

int TRarHeaderWalker::next5(TRarFileHeader& Header)
{
    const QByteArray first = ReadAt(*m_device, m_pos, kFirstRead);
    TByteReader r(first);
    const uint32_t crc = r.U32LE();
    bool ok = true;
    const uint64_t size = readVint(r, ok);
    const qsizetype sizeEnd = r.Pos();
    // The size is checked against the file before the header is read whole.
    if (r.Failed() || !ok || size == 0 || size > kMaxRar5HeaderSize || qint64(size) > m_size - m_pos - sizeEnd)
        return 12;
    // sizeEnd already includes the four checksum bytes: a one-byte size field of 0x20 gives 5 + 32
    // = 37 bytes, of which the last 33 are checked.
    const qint64 total = sizeEnd + qint64(size);
    const QByteArray h = total <= first.size() ? first.left(total) : ReadAt(*m_device, m_pos, total);
    if (h.size() < total || RarCrc32(h.constData() + 4, total - 4) != crc)
        return 12;
    // Starts over on the complete header, since the first reader sees no more than the first 512
    // bytes.
    r = TByteReader(h);
    r.Seek(sizeEnd);
    const uint64_t type = readVint(r, ok);
    const uint64_t flags = readVint(r, ok);
    // Both sizes are stored only when their flag is set, the extra area's before the data's;
    // reading one without its flag would shift the fields that follow.
    const uint64_t extraSize = (flags & kRar5HasExtra) ? readVint(r, ok) : 0;
    const uint64_t dataSize = (flags & kRar5HasData) ? readVint(r, ok) : 0;
    // This bound also keeps the slice for the extra area, taken from the end of the header below,
    // inside the header.
    if (!ok || r.Failed() || extraSize > uint64_t(r.Remaining()))
        return 12;
    const qint64 dataStart = m_pos + total;
    const qint64 dataEnd = dataStart + qint64(std::min<uint64_t>(dataSize, uint64_t(m_size) + 1));
    if (type == kRar5End) {
        m_nextVolume = readVint(r, ok) & kRar5EndNotLast;
        m_pos = m_size;
        return 10;
    }
    if (type != kRar5File) {
        m_pos = dataEnd;
        return -1;
    }
    Header = TRarFileHeader();
    const uint64_t fileFlags = readVint(r, ok);
    Header.UnpackedSize = readVint(r, ok);
    const uint64_t attributes = readVint(r, ok);
    // -1 means no time in the fixed fields; a stored one is an unsigned 32-bit number and so
    // cannot be negative.
    int64_t mtime = -1;
    if (fileFlags & kRar5FileTime)
        mtime = r.U32LE();
    if (fileFlags & kRar5FileCrc) {
        // Provisional: an encryption record, a folder or a split member withdraws CRCStored
        // further down.
        Header.FileCRC = r.U32LE();
        Header.CRCStored = true;
    }
    const uint64_t compression = readVint(r, ok);
    const uint64_t host = readVint(r, ok);
    const uint64_t nameLength = readVint(r, ok);
    if (!ok || r.Failed() || nameLength > uint64_t(r.Remaining()))
        return 12;
    Header.Name8 = r.Bytes(qsizetype(nameLength));
    Header.Name = QString::fromUtf8(Header.Name8);

    // The extra area is the last extraSize bytes of the header.
    TByteReader extra(QByteArrayView(h).sliced(h.size() - qsizetype(extraSize)));
    while (!extra.AtEnd() && ok) {
        // The size counts the bytes behind itself. A record with a bad size ends the loop, but the
        // member is kept with what was read so far.
        const uint64_t recordSize = readVint(extra, ok);
        if (!ok || recordSize == 0 || recordSize > uint64_t(extra.Remaining()))
            break;
        // A reader of its own for the record means that unknown types and unread trailing fields
        // are passed over without disturbing the next record.
        TByteReader record(extra.View(qsizetype(recordSize)));
        const uint64_t recordType = readVint(record, ok);
        if (recordType == kRar5RecordEncryption) {
            Header.Encrypted = true;
            readVint(record, ok); // version
            // Checksums then hold a keyed value, not the data's CRC.
            if (readVint(record, ok) & kRar5EncryptionMacChecksums)
                Header.CRCStored = false;
        } else if (recordType == kRar5RecordRedirection) {
            Header.UnpackedSize = 0; // a link: its data is its target's name
        } else if (recordType == kRar5RecordTime) {
            const uint64_t timeFlags = readVint(record, ok);
            // Bit 0x02 says a modification time is present, and bit 0x01 picks four bytes of Unix
            // seconds over an eight-byte FILETIME.
            if (timeFlags & 0x02) {
                const bool unixTime = timeFlags & 0x01;
                const uint64_t value = unixTime ? record.U32LE() : record.U64LE();
                if (!record.Failed()) {
                    Header.FileTime
                        = unixTime ? uint64_t(int64_t(value) + kFileTimeUnixOffset) * kTicksPerSecond : value;
                    // The record takes precedence; left set, the time from the fixed fields would
                    // overwrite it after the loop.
                    mtime = -1;
                }
            }
        }
    }
    // Unix second 0 becomes 116444736000000000 ticks, so a member dated 1970-01-01 still differs
    // from 0, which means no time.
    if (mtime >= 0)
        Header.FileTime = uint64_t(mtime + kFileTimeUnixOffset) * kTicksPerSecond;
    // The MS-DOS time is derived from the precise one, in UTC; it stays 0 when there is none or
    // the year does not fit.
    Header.DosTime = Header.FileTime ? fileTimeToDos(Header.FileTime) : 0;
    Header.PackedSize = dataSize;
    Header.Directory = fileFlags & kRar5FileDirectory;
    // The compression value packs several fields: the version in the low six bits, the solid flag
    // at 0x40 and the method in the three bits from bit 7. A value of 0x180 thus gives method 3,
    // reported as 0x33 in RAR 4's numbering.
    Header.Solid = compression & 0x40;
    Header.Method = 0x30 + unsigned(compression >> 7 & 7);
    Header.UnpVer = (compression & 0x3F) == 0 ? 50 : 70;
    // Hosts other than Unix are reported as 2, the RAR 4 code for Windows.
    Header.HostOS = host == kRar5HostUnix ? kHostUnix4 : 2;
    Header.SplitBefore = flags & kRar5SplitBefore;
    Header.SplitAfter = flags & kRar5SplitAfter;
    // Comes after the fixed fields and the records, as either can change CRCStored; a part of a
    // split member must not pass for a whole one.
    if (Header.Directory || Header.SplitBefore || Header.SplitAfter)
        Header.CRCStored = false;
    if (host == kRar5HostUnix)
        Header.Attributes
            = (Header.Directory ? kAttrDirectory : kAttrArchive) | ((attributes & 0222) ? 0 : kAttrReadOnly);
    else
        Header.Attributes = unsigned(attributes);
    // Lets Next tell, when the file ends without an end block, that the last member continues in
    // another volume.
    m_lastSplitAfter = Header.SplitAfter;
    m_dataEnd = dataEnd;
    m_pos = dataEnd;
    return 0;
}

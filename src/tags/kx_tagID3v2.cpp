// kx_tagID3v2.cpp: the common text frames of an ID3v2 tag
#include "tags/kx_tagID3v2.h"
#include "base/kx_unit_ByteReader.h"
#include "platform/kx_unit_Text8.h"
#include "tags/kx_tagID3v1.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>
#include <array>
#include <functional>

namespace {

constexpr qint64 kHeaderSize = 10;
// A slot keeps the start of its frame only: text frames of interest are short, and pictures
// or lyrics must not be loaded.
constexpr qint64 kSlotSize = 500;
// Real tags hold tens of frames; each frame moves at least one header forward anyway.
constexpr int kMaxFrames = 10000;
// A tag unsynchronised as a whole (2.2, 2.3) must be loaded to find its frames; beyond this the
// frames after the cap are not read.
constexpr qint64 kMaxUnsyncTag = 4 * 1024 * 1024;

enum TSlot {
    Title,
    Artist,
    Album,
    Track,
    Year,
    Genre,
    Comment,
    RecDate,
    OrigArtist,
    Grouping,
    OrigAlbum,
    PlainComment,
    SlotCount
};

struct TSlotIds
{
    const char* V34;
    const char* V2;
};
constexpr std::array<TSlotIds, SlotCount> kSlotIds = { {
    { "TIT2", "TT2" }, { "TPE1", "TP1" }, { "TALB", "TAL" }, { "TRCK", "TRK" }, { "TYER", "TYE" }, { "TCON", "TCO" },
    { "COMM", "COM" }, { "TDRC", "TOR" }, { "TOPE", "TOA" }, { "TIT1", "TT1" }, { "TOAL", "TOT" },
    { "", "" }, // filled from COMM frames, see offer()
} };

int slotOf(QByteArrayView Id, uint8_t Version)
{
    for (int i = 0; i < SlotCount; ++i)
        if (Id == QByteArrayView(Version == 2 ? kSlotIds[size_t(i)].V2 : kSlotIds[size_t(i)].V34))
            return i;
    return -1;
}

// Unsynchronisation inserts a zero after every 0xFF; take it out again.
QByteArray resync(QByteArrayView Bytes)
{
    QByteArray out;
    out.reserve(Bytes.size());
    for (qsizetype i = 0; i < Bytes.size(); ++i) {
        out.append(Bytes[i]);
        if (static_cast<unsigned char>(Bytes[i]) == 0xFF && i + 1 < Bytes.size() && Bytes[i + 1] == 0)
            ++i;
    }
    return out;
}

uint32_t syncSafe(QByteArrayView b)
{
    return (uint32_t(uint8_t(b[0]) & 0x7F) << 21) | (uint32_t(uint8_t(b[1]) & 0x7F) << 14)
        | (uint32_t(uint8_t(b[2]) & 0x7F) << 7) | uint32_t(uint8_t(b[3]) & 0x7F);
}

bool isSyncSafe(QByteArrayView b)
{
    return ((uint8_t(b[0]) | uint8_t(b[1]) | uint8_t(b[2]) | uint8_t(b[3])) & 0x80) == 0;
}

QString fromUtf16(QByteArrayView Bytes, bool BigEndian)
{
    QString out;
    out.reserve(Bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < Bytes.size(); i += 2) {
        const auto lo = uint8_t(Bytes[BigEndian ? i + 1 : i]);
        const auto hi = uint8_t(Bytes[BigEndian ? i : i + 1]);
        const char16_t unit = char16_t(hi << 8 | lo);
        if (unit == 0)
            break;
        out.append(QChar(unit));
    }
    return out;
}

QString decodeText(char Encoding, QByteArrayView Text)
{
    QString out;
    switch (Encoding) {
    case 1: // UTF-16, little-endian unless a byte-order mark says otherwise
        if (Text.size() >= 2 && uint8_t(Text[0]) == 0xFE && uint8_t(Text[1]) == 0xFF)
            out = fromUtf16(Text.sliced(2), true);
        else
            out = fromUtf16(Text, false);
        break;
    case 2:
        out = fromUtf16(Text, true);
        break;
    case 3:
        out = QString::fromUtf8(UpToNul(Text));
        break;
    default:
        out = DecodeText8(UpToNul(Text));
        break;
    }
    out.remove(QChar(0xFEFF));
    return TrimControls(out);
}

// Where a 16-bit text's description ends: after the first aligned pair of zero bytes.
qsizetype afterTerminator(QByteArrayView Bytes, bool Wide)
{
    if (!Wide) {
        qsizetype nul = Bytes.indexOf('\0');
        return nul < 0 ? 0 : nul + 1;
    }
    for (qsizetype i = 0; i + 1 < Bytes.size(); i += 2)
        if (Bytes[i] == 0 && Bytes[i + 1] == 0)
            return i + 2;
    return 0;
}

struct TComment
{
    QString Description;
    QString Text;
};

// Encoding byte, three language bytes, a terminated description, then the text.
TComment commentParts(QByteArrayView Content)
{
    if (Content.size() < 4)
        return {};
    const char encoding = Content[0];
    const QByteArrayView rest = Content.sliced(4);
    const qsizetype split = afterTerminator(rest, encoding == 1 || encoding == 2);
    return { decodeText(encoding, rest.first(split)), decodeText(encoding, rest.sliced(split)) };
}

// "(17)" and, in 2.4 tags, "17" name a genre of the ID3v1 list; "(17)Rock" names it twice.
QString genreText(const QString& Text)
{
    const qsizetype close = Text.lastIndexOf(QLatin1Char(')'));
    if (close >= 0 && close + 1 < Text.size())
        return Text.mid(close + 1);
    bool number = false;
    const int id = (close >= 0 ? Text.left(close).mid(1) : Text).toInt(&number);
    if (number)
        return ID3v1GenreName(id);
    return close >= 0 ? QString() : Text;
}

} // namespace

QString DecodeID3v2Text(QByteArrayView Content)
{
    return Content.isEmpty() ? QString() : decodeText(Content[0], Content.sliced(1));
}

// Walks the frames of one tag. Bytes come from the file, or from the resynchronised copy of a
// tag that is unsynchronised as a whole.
struct TID3v2::TFrameReader
{
    std::function<QByteArray(qint64 Pos, qint64 Count)> Bytes;
    uint8_t Version = 0;
    bool UnsyncFrames = false; // 2.4: every frame unsynchronised
    std::array<QByteArray, SlotCount> Slots;

    void readFrames(qint64 Pos, qint64 End)
    {
        const qint64 headerSize = Version == 2 ? 6 : 10;
        const qint64 idSize = Version == 2 ? 3 : 4;
        for (int n = 0; n < kMaxFrames && Pos + headerSize <= End; ++n) {
            const QByteArray header = Bytes(Pos, headerSize);
            if (header.size() < headerSize || header[0] < 'A' || header[0] > 'Z')
                return; // padding or garbage
            qint64 size = 0;
            uint8_t flags = 0;
            if (Version == 2) {
                size = (uint8_t(header[3]) << 16) | (uint8_t(header[4]) << 8) | uint8_t(header[5]);
            } else {
                // 2.4 sizes are sync-safe; some writers put plain sizes there all the same,
                // which shows when a byte has its top bit set.
                const QByteArrayView s = QByteArrayView(header).sliced(4, 4);
                size = (Version == 4 && isSyncSafe(s)) ? syncSafe(s) : PeekU32BE(header, 4);
                flags = uint8_t(header[9]);
            }
            const qint64 dataPos = Pos + headerSize;
            const int slot = slotOf(QByteArrayView(header).first(idSize), Version);
            if (slot >= 0)
                offer(slot, dataPos, size, flags);
            Pos = dataPos + size;
        }
    }

    void offer(int Slot, qint64 DataPos, qint64 Size, uint8_t Flags)
    {
        qint64 skip = 0;
        bool unsync = false;
        if (Version == 3) {
            if (Flags & 0xC0) // compressed or encrypted
                return;
            skip = (Flags & 0x20) ? 1 : 0; // group byte
        } else if (Version == 4) {
            if (Flags & 0x0C)
                return;
            skip = ((Flags & 0x40) ? 1 : 0) + ((Flags & 0x01) ? 4 : 0); // group byte, data length
            unsync = UnsyncFrames || (Flags & 0x02);
        }
        if (Size <= skip)
            return;
        // Resynchronising at most halves the bytes, so twice the slot is always enough.
        QByteArray data = Bytes(DataPos + skip, std::min(Size - skip, unsync ? 2 * kSlotSize : kSlotSize));
        if (unsync)
            data = resync(data);
        data.truncate(kSlotSize);
        if (data.isEmpty() || uint8_t(data[0]) > 3) // the four text encodings
            return;
        Slots[size_t(Slot)] = data;
        // Players keep their own data in described comments (iTunNORM, CDDB ids); the comment
        // the user wrote is the one without a description.
        if (Slot == TSlot::Comment && commentParts(data).Description.isEmpty())
            Slots[PlainComment] = data;
    }

    QString text(int Slot) const { return DecodeID3v2Text(Slots[size_t(Slot)]); }
};

bool TID3v2::Read(const QString& FileName)
{
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& d) { return Read(d); });
}

bool TID3v2::Read(QIODevice& Device)
{
    Reset();
    const QByteArray header = ReadAt(Device, 0, kHeaderSize);
    const qint64 length = Device.size();
    if (header.size() < kHeaderSize)
        return false;
    if (!header.startsWith("ID3"))
        return true;

    Exists = true;
    VersionID = uint8_t(header[3]);
    const uint8_t flags = uint8_t(header[5]);
    const bool footer = VersionID == 4 && (flags & 0x10);
    // The size bytes are taken as they are; a size with top bits set overshoots the file and
    // is dropped below.
    Size = (qint64(uint8_t(header[6])) << 21) + (qint64(uint8_t(header[7])) << 14) + (qint64(uint8_t(header[8])) << 7)
        + qint64(uint8_t(header[9])) + kHeaderSize + (footer ? kHeaderSize : 0);
    if (Size > length)
        Size = 0;
    if (VersionID < 2 || VersionID > 4 || Size == 0)
        return true;
    if (VersionID == 2 && (flags & 0x40)) // a compressed 2.2 tag has no readable frames
        return true;

    TFrameReader frames;
    frames.Version = VersionID;
    qint64 pos = kHeaderSize;
    qint64 end = Size - (footer ? kHeaderSize : 0);
    QByteArray resynced;
    if ((flags & 0x80) && VersionID < 4) {
        resynced = resync(ReadAt(Device, kHeaderSize, std::min(end - kHeaderSize, kMaxUnsyncTag)));
        end = kHeaderSize + resynced.size();
        frames.Bytes = [&resynced](qint64 Pos, qint64 Count) { return resynced.mid(Pos - kHeaderSize, Count); };
    } else {
        frames.UnsyncFrames = (flags & 0x80) != 0;
        frames.Bytes = [&Device](qint64 Pos, qint64 Count) { return ReadAt(Device, Pos, Count); };
    }
    if (flags & 0x40 && VersionID >= 3) {
        // Extended header: 2.3 gives its size without the size field, 2.4 a sync-safe size
        // that counts the whole header.
        const QByteArray ext = frames.Bytes(pos, 4);
        if (ext.size() < 4)
            return true;
        pos += VersionID == 3 ? 4 + qint64(PeekU32BE(ext, 0)) : qint64(syncSafe(ext));
    }
    frames.readFrames(pos, end);

    Title = frames.text(TSlot::Title);
    if (Title.isEmpty())
        Title = frames.text(Grouping);
    Artist = frames.text(TSlot::Artist);
    if (Artist.isEmpty())
        Artist = frames.text(OrigArtist);
    Album = frames.text(TSlot::Album);
    if (Album.isEmpty())
        Album = frames.text(OrigAlbum);
    TrackString = frames.text(TSlot::Track);
    Track = uint16_t(LeadingNumber(TrackString));
    Year = frames.text(TSlot::Year);
    if (Year.isEmpty())
        Year = frames.text(RecDate).left(4);
    Genre = genreText(frames.text(TSlot::Genre));
    Comment
        = commentParts(frames.Slots[PlainComment].isEmpty() ? frames.Slots[TSlot::Comment] : frames.Slots[PlainComment])
              .Text;
    return true;
}

// kx_testPhoto.cpp: test photos and their EXIF blocks
#include "kx_testPhoto.h"
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <cmath>
#include <vector>

namespace {

enum : quint16 { kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

struct TField
{
    quint16 Tag;
    quint16 Type;
    quint32 Count;
    QByteArray Data; // little-endian values
    // -1 marks an ordinary value and -2 the offset of the thumbnail in the field's own block.
    int PointsTo = -1; // index of the block whose offset this LONG holds
};

QByteArray le16(quint16 v)
{
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

// Count includes the closing NUL, as EXIF asks for text fields.
TField ascii(quint16 Tag, const QString& Text)
{
    const QByteArray bytes = Text.toUtf8() + '\0';
    return { Tag, kAscii, quint32(bytes.size()), bytes };
}

TField rationals(quint16 Tag, const std::vector<std::pair<quint32, quint32>>& Values)
{
    QByteArray bytes;
    for (const auto& [n, d] : Values)
        bytes += le32(n) + le32(d);
    return { Tag, kRational, quint32(Values.size()), bytes };
}

// Splits the absolute value into degrees, minutes and ten-thousandths of a second; the sign is
// carried by the N/S or E/W field beside it. 48.8583 gives 48/1, 51/1 and 298800/10000, that is
// 29.88 seconds.
TField degrees(quint16 Tag, double Value)
{
    const double a = std::fabs(Value);
    const quint32 d = quint32(a);
    const quint32 m = quint32((a - d) * 60);
    const double s = (a - d - m / 60.0) * 3600;
    return rationals(Tag, { { d, 1 }, { m, 1 }, { quint32(std::lround(s * 10000)), 10000 } });
}

struct TBlock
{
    std::vector<TField> Fields;
    QByteArray Tail; // bytes after the IFD's data (the thumbnail)
    quint32 Offset = 0;

    quint32 size() const
    {
        // Two bytes for the number of fields, 12 for each field and 4 for the offset of the next
        // IFD. Values of up to 4 bytes sit inside their field; longer ones follow, padded to an
        // even length. This must agree with what WithExif writes, or the offsets computed from it
        // point to the wrong place.
        quint32 n = 2 + 12 * quint32(Fields.size()) + 4;
        for (const TField& f : Fields)
            n += f.Data.size() > 4 ? quint32(f.Data.size() + (f.Data.size() & 1)) : 0;
        return n + quint32(Tail.size());
    }
};

} // namespace

QByteArray TestPicture(int Width, int Height, const char* Format, QColor Left, QColor Right)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Right);
    // The right colour fills everything first, so with an odd width the middle column is Right's:
    // of 5 columns, 2 are Left. The temporary painter is gone at the end of this line, before the
    // image is saved.
    QPainter(&image).fillRect(0, 0, Width / 2, Height, Left);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, Format, 90))
        qFatal("cannot encode a %s picture", Format);
    return bytes;
}

QByteArray WithExif(const QByteArray& Jpeg, const TTestExif& Exif)
{
    // Blocks: 0 IFD0, 1 Exif IFD, 2 GPS IFD, 3 IFD1 (thumbnail).
    std::vector<TBlock> blocks(4);
    // TIFF wants the fields of an IFD in ascending order of tag, so the order of the push_back
    // calls in this function matters.
    std::vector<TField>& ifd0 = blocks[0].Fields;
    if (!Exif.Make.isEmpty())
        ifd0.push_back(ascii(0x010F, Exif.Make));
    if (!Exif.Model.isEmpty())
        ifd0.push_back(ascii(0x0110, Exif.Model));
    // A single SHORT fills the first two bytes of the four-byte value field; the le16(0) pads the
    // rest.
    if (Exif.Orientation)
        ifd0.push_back({ 0x0112, kShort, 1, le16(quint16(Exif.Orientation)) + le16(0) });
    std::vector<TField>& photo = blocks[1].Fields;
    if (Exif.ExposureDenominator)
        photo.push_back(rationals(0x829A, { { 1, Exif.ExposureDenominator } }));
    if (Exif.FNumberTenths)
        photo.push_back(rationals(0x829D, { { Exif.FNumberTenths, 10 } }));
    if (Exif.ISO)
        photo.push_back({ 0x8827, kShort, 1, le16(quint16(Exif.ISO)) + le16(0) });
    if (!Exif.DateTimeOriginal.isEmpty())
        photo.push_back(ascii(0x9003, Exif.DateTimeOriginal));
    if (Exif.FocalLengthMM)
        photo.push_back(rationals(0x920A, { { Exif.FocalLengthMM, 1 } }));
    if (!Exif.Lens.isEmpty())
        photo.push_back(ascii(0xA434, Exif.Lens));

    // Pointers only to blocks that are written: an empty block shares the next one's offset.
    if (!photo.empty())
        ifd0.push_back({ 0x8769, kLong, 1, le32(0), 1 });
    if (Exif.HasLocation)
        ifd0.push_back({ 0x8825, kLong, 1, le32(0), 2 });
    if (Exif.HasLocation) {
        blocks[2].Fields = { ascii(1, QLatin1String(Exif.Latitude < 0 ? "S" : "N")), degrees(2, Exif.Latitude),
            ascii(3, QLatin1String(Exif.Longitude < 0 ? "W" : "E")), degrees(4, Exif.Longitude) };
    }
    if (!Exif.Thumbnail.isEmpty()) {
        blocks[3].Fields = { { 0x0103, kShort, 1, le16(6) + le16(0) }, { 0x0201, kLong, 1, le32(0), -2 },
            { 0x0202, kLong, 1, le32(quint32(Exif.Thumbnail.size())) } };
        blocks[3].Tail = Exif.Thumbnail;
    }

    // IFD0 is always there, even empty: the header points at it and it chains to IFD1.
    const auto written = [&](const TBlock& b) { return &b == &blocks[0] || !b.Fields.empty(); };
    quint32 offset = 8;
    // All offsets are fixed before any byte is written, because IFD0 points forward to the other
    // blocks. If IFD0 holds just the orientation, it takes 2 + 12 + 4 = 18 bytes from offset 8,
    // and the next block starts at 26.
    for (TBlock& b : blocks) {
        b.Offset = offset;
        offset += written(b) ? b.size() : 0;
    }
    // "II" declares little-endian values. Offsets count from this header, not from the start of
    // the JPEG or of the APP1 segment.
    QByteArray tiff = QByteArray("II*\0", 4) + le32(8);
    for (size_t i = 0; i < blocks.size(); ++i) {
        TBlock& b = blocks[i];
        if (!written(b))
            continue;
        const bool chainsToThumbnail = i == 0 && !blocks[3].Fields.empty();
        QByteArray entries = le16(quint16(b.Fields.size()));
        QByteArray data;
        // Long values start right behind the field table: with two fields at offset 8, at 8 + 2 +
        // 24 + 4 = 38.
        quint32 dataOffset = b.Offset + 2 + 12 * quint32(b.Fields.size()) + 4;
        for (const TField& f : b.Fields) {
            entries += le16(f.Tag) + le16(f.Type) + le32(f.Count);
            if (f.PointsTo >= 0) {
                entries += le32(blocks[size_t(f.PointsTo)].Offset);
            } else if (f.PointsTo == -2) { // the thumbnail, after this block's data
                // size() includes the tail, so taking the tail off gives the place where the
                // thumbnail begins.
                entries += le32(b.Offset + b.size() - quint32(b.Tail.size()));
            } else if (f.Data.size() <= 4) {
                entries += f.Data.leftJustified(4, '\0');
            } else {
                entries += le32(dataOffset + quint32(data.size()));
                data += f.Data;
                // Keeps the next value on an even offset, with the same padding that size()
                // counts.
                if (data.size() & 1)
                    data += '\0';
            }
        }
        // Only IFD0 names a next IFD, the one of the thumbnail; 0 ends the chain.
        entries += le32(chainsToThumbnail ? blocks[3].Offset : 0);
        tiff += entries + data + b.Tail;
    }
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The segment length is big-endian, unlike the TIFF data, and counts its own two bytes: 300
    // bytes of content are written as 302, or 01 2E. Being 16 bits wide, it limits the content to
    // 65533 bytes.
    segment += char((app1.size() + 2) >> 8);
    segment += char((app1.size() + 2) & 0xFF);
    // Jpeg must begin with its two-byte start marker; the segment goes between that and the rest.
    return Jpeg.left(2) + segment + app1 + Jpeg.mid(2);
}

void WriteTestFile(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Bytes) != Bytes.size())
        qFatal("cannot write %s", qPrintable(Path));
}

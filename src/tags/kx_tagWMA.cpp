// kx_tagWMA.cpp: WMA reader
#include "tags/kx_tagWMA.h"
#include "tags/kx_unit_DeviceReader.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>
#include <array>

namespace {

// ASF object identifiers as stored in the file (the first three groups little-endian).
constexpr char kHeaderObject[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
constexpr char kFilePropertiesObject[] = "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65";
constexpr char kStreamPropertiesObject[] = "\x91\x07\xDC\xB7\xB7\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65";
constexpr char kContentDescriptionObject[] = "\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
constexpr char kExtendedContentObject[] = "\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50";
constexpr qint64 kGuidSize = 16;
// Identifier and 64-bit size: no object can be smaller.
constexpr qint64 kObjectHeaderSize = 24;
// 7.1, the most a WMA Pro stream holds.
constexpr uint16_t kMaxChannels = 8;
// Text fields contribute at most this many UTF-16 units.
constexpr qint64 kMaxFieldUnits = 250;

enum TTagText { ttTitle, ttArtist, ttAlbum, ttTrack, ttYear, ttGenre, ttComment, ttCount };

struct TFileData
{
    uint32_t MaxBitRate = 0;
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    uint32_t ByteRate = 0;
    std::array<QString, ttCount> Tags;
};

bool isObject(const QByteArray& Id, const char* Guid)
{
    return Id == QByteArrayView(Guid, kGuidSize);
}

// The first units of an n-byte UTF-16 field, taken as they are (trailing zeros go with the trim).
QString readFieldString(TDeviceReader& In, qint64 Bytes)
{
    const qint64 units = std::min(Bytes / 2, kMaxFieldUnits);
    const QByteArray raw = In.Bytes(units * 2);
    In.Skip(Bytes - units * 2);
    QString text(units, Qt::Uninitialized);
    for (qint64 i = 0; i < units && !In.Failed(); ++i)
        text[i] = QChar(static_cast<char16_t>(uint8_t(raw[2 * i]) | (uint8_t(raw[2 * i + 1]) << 8)));
    return In.Failed() ? QString() : text;
}

int extendedTagIndex(const QString& Name)
{
    static const char* const names[]
        = { "WM/TITLE", "WM/AUTHOR", "WM/ALBUMTITLE", "WM/TRACK", "WM/YEAR", "WM/GENRE", "WM/DESCRIPTION" };
    const QString upper = TrimControls(Name).toUpper();
    for (int i = 0; i < ttCount; ++i) {
        if (upper == QLatin1StringView(names[i]))
            return i;
    }
    return -1;
}

void readContentDescription(TDeviceReader& In, TFileData& Data)
{
    uint16_t lengths[5];
    for (uint16_t& length : lengths)
        length = In.U16LE();
    // Title, author, copyright, description, rating: copyright and rating are dropped.
    const int targets[5] = { ttTitle, ttArtist, -1, ttComment, -1 };
    for (int i = 0; i < 5 && !In.Failed(); ++i) {
        if (lengths[i] == 0)
            continue;
        QString text = readFieldString(In, lengths[i]);
        if (targets[i] >= 0)
            Data.Tags[targets[i]] = text;
    }
}

void readExtendedContent(TDeviceReader& In, qint64 ObjectEnd, TFileData& Data)
{
    const uint16_t count = In.U16LE();
    // A descriptor count larger than the object holds ends at the object's end.
    for (uint16_t i = 0; i < count && !In.Failed() && In.Pos() < ObjectEnd; ++i) {
        const QString name = readFieldString(In, In.U16LE());
        const uint16_t type = In.U16LE();
        const uint16_t length = In.U16LE();
        if (type != 0) {
            In.Skip(length);
            continue;
        }
        const QString value = readFieldString(In, length);
        const int tag = extendedTagIndex(name);
        if (tag >= 0 && !In.Failed())
            Data.Tags[tag] = value;
    }
}

// Walks the header object's children; false when a read runs past the end of the file.
bool readData(QIODevice& Device, TFileData& Data)
{
    TDeviceReader in(Device);
    in.Seek(0);
    if (!isObject(in.Bytes(kGuidSize), kHeaderObject))
        return !in.Failed();
    in.Skip(8);
    const uint32_t objects = in.U32LE();
    in.Skip(2);
    for (uint32_t i = 0; i < objects && !in.Failed(); ++i) {
        const qint64 start = in.Pos();
        const QByteArray id = in.Bytes(kGuidSize);
        // Only the low half of the 64-bit size: header children are small.
        const uint32_t size = in.U32LE();
        if (size < kObjectHeaderSize)
            return false; // a zero size would visit the same object forever
        const qint64 end = start + size;
        if (isObject(id, kFilePropertiesObject)) {
            in.Seek(start + 100);
            Data.MaxBitRate = in.U32LE();
        } else if (isObject(id, kStreamPropertiesObject)) {
            in.Seek(start + 80);
            Data.Channels = in.U16LE();
            Data.SampleRate = in.U32LE();
            Data.ByteRate = in.U32LE();
        } else if (isObject(id, kContentDescriptionObject)) {
            in.Seek(start + kObjectHeaderSize);
            readContentDescription(in, Data);
        } else if (isObject(id, kExtendedContentObject)) {
            in.Seek(start + kObjectHeaderSize);
            readExtendedContent(in, end, Data);
        }
        in.Seek(end);
    }
    return !in.Failed();
}

} // namespace

bool TWMAfile::Read(const QString& FileName)
{
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& Device) { return Read(Device); });
}

bool TWMAfile::Read(QIODevice& Device)
{
    Reset();
    TFileData data;
    if (!readData(Device, data))
        return false;
    // Any audio codec of the format: WMA Pro and Lossless streams carry up to eight channels
    // and rates far above the 320 kbit/s of standard WMA.
    const bool accepted = data.MaxBitRate >= 1 && data.Channels >= 1 && data.Channels <= kMaxChannels
        && data.SampleRate >= 8000 && data.SampleRate <= 96000 && data.ByteRate >= 1;
    if (!accepted)
        return true;
    Valid = true;
    FileSize = Device.size();
    ChannelModeID = static_cast<uint8_t>(data.Channels);
    SampleRate = static_cast<int32_t>(data.SampleRate);
    Duration = double(FileSize) * 8 / data.MaxBitRate;
    BitRate = static_cast<int32_t>(data.ByteRate * 8 / 1000);
    Title = TrimControls(data.Tags[ttTitle]);
    Artist = TrimControls(data.Tags[ttArtist]);
    Album = TrimControls(data.Tags[ttAlbum]);
    Year = TrimControls(data.Tags[ttYear]);
    Genre = TrimControls(data.Tags[ttGenre]);
    Comment = TrimControls(data.Tags[ttComment]);
    bool ok = false;
    Track = TrimControls(data.Tags[ttTrack]).toInt(&ok);
    if (!ok)
        Track = 0;
    return true;
}

QString TWMAfile::ChannelModeName() const
{
    return MonoStereoName(ChannelModeID);
}

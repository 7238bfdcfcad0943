// kx_tagOptimFROG.cpp: OptimFROG reader
#include "tags/kx_tagOptimFROG.h"
#include "base/kx_unit_ByteReader.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>
#include <QLocale>

namespace {
constexpr qint64 kHeaderSize = 23;
// Indexed by the header's sample type byte, so the order of the entries matters; types past 10
// have no entry and Bits() gives 0 for them.
constexpr int8_t kBitsBySampleType[11] = { 8, 8, 16, 16, 24, 24, 32, 32, -32, -32, -32 };
} // namespace

bool TOptimFrog::Read(const QString& FileName)
{
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& Device) { return Read(Device); });
}

bool TOptimFrog::Read(QIODevice& Device)
{
    Reset();
    ID3v1.Read(Device);
    ID3v2.Read(Device);
    APEtag.Read(Device);
    FileLength = Device.size();
    // The stream header is looked for right after a leading ID3v2 tag, so ID3v2 has to be read
    // before this line.
    const QByteArray header = ReadAt(Device, ID3v2.Size, kHeaderSize);
    // On failure the tags and FileLength read so far stay filled in, while the stream fields keep
    // the zeros from Reset.
    if (header.size() < kHeaderSize || !header.startsWith("OFR "))
        return false;
    TByteReader in(header);
    in.Skip(8); // identifier and header size
    m_length = in.U32LE();
    m_highLength = in.U16LE();
    m_sampleType = in.U8();
    m_channelMode = in.U8();
    m_sampleRate = in.U32LE();
    m_encoderID = in.U16LE();
    return true;
}

QString TOptimFrog::EncoderVersion() const
{
    // Integer division drops the low four bits of the ID before the base is added: an ID of 37
    // gives 2 + 4500 = 4502, shown as 4.502 where the locale uses a point.
    const double version = (m_encoderID / 16 + 4500) / 1000.0;
    return QLocale().toString(version, 'f', 3).rightJustified(5, u' ');
}

int8_t TOptimFrog::Bits() const
{
    return m_sampleType < std::size(kBitsBySampleType) ? kBitsBySampleType[m_sampleType] : 0;
}

QString TOptimFrog::ChannelModeName() const
{
    switch (m_channelMode) {
    case 0:
        return QStringLiteral("Mono");
    case 1:
        return QStringLiteral("Stereo");
    default:
        return {};
    }
}

int64_t TOptimFrog::Samples() const
{
    // Each half of the count is shifted by the channel mode: a stereo file counts frames.
    // A shift of a whole half or more leaves nothing of it.
    const uint64_t low = m_channelMode < 32 ? m_length >> m_channelMode : 0;
    const uint64_t high = m_channelMode < 16 ? m_highLength >> m_channelMode : 0;
    return int64_t((high << 32) | low);
}

double TOptimFrog::Duration() const
{
    return m_sampleRate > 0 ? double(Samples()) / m_sampleRate : 0.0;
}

// kx_unit_VorbisComments.h: the Vorbis comment block that Ogg Vorbis and FLAC files share
#pragma once
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>

/// The fields a comment block may fill, as raw UTF-8 bytes; a later field replaces an earlier one.
struct TVorbisComments
{
    QByteArray Title, Artist, Album, Track, Date, Genre, Comment, Vendor;

    /// One entry: NAME=value fills the field of that name (case ignored); an entry without "="
    /// is the vendor text while none is known.
    void Offer(const QByteArray& Entry);
    /// Track as a number: the value up to its first "/", trimmed, low 8 bits; 0 when not a number.
    uint8_t TrackNumber() const;
};

// Entries are looked at up to this many bytes; longer ones (pictures) are skipped.
constexpr qint64 kVorbisEntryBytes = 250;
// Real blocks hold tens of entries; the cap stops a damaged count from walking a whole large
// file four bytes at a time.
constexpr uint32_t kMaxVorbisEntries = 10000;

/// The vendor text, the entry count and the entries, read through a TDeviceReader or a
/// TByteReader placed at the start of the block; a failed read ends the block quietly.
template <typename TReader> void ReadVorbisComments(TReader& In, TVorbisComments& Out)
{
    auto readEntry = [&In]() {
        const uint32_t length = In.U32LE();
        QByteArray text = In.Bytes(std::min<qint64>(length, kVorbisEntryBytes));
        In.Skip(qint64(length) - text.size());
        return text;
    };
    const QByteArray vendor = readEntry();
    if (!In.Failed())
        Out.Offer(vendor);
    const uint32_t count = std::min(In.U32LE(), kMaxVorbisEntries);
    for (uint32_t i = 0; i < count && !In.Failed(); ++i) {
        const QByteArray entry = readEntry();
        if (!In.Failed())
            Out.Offer(entry);
    }
}

/// The fields decoded, as the Ogg Vorbis and FLAC readers keep them.
struct TVorbisTexts
{
    QString Title;
    QString Artist;
    QString Album;
    QString Date;
    QString Genre;
    QString Comment;
    QString Vendor;
    uint8_t Track = 0;
};

/// Decodes Raw's fields into Into.
void TakeVorbisComments(const TVorbisComments& Raw, TVorbisTexts& Into);

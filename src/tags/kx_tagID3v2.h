// kx_tagID3v2.h: the common text frames of an ID3v2 tag (versions 2.2, 2.3, 2.4) at the start of a file
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

class QIODevice;

class TID3v2 final
{
public:
    void Reset() { *this = TID3v2(); }
    /// Never throws; false when the file cannot be opened or holds fewer than 10 bytes.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);

    bool Exists = false;
    uint8_t VersionID = 0; ///< the major version byte of the tag header
    /// The whole tag's length, header (and footer) included; 0 without a tag or when the
    /// header claims more than the file holds. Stream readers start looking after it.
    qint64 Size = 0;
    QString Title;
    QString Artist;
    QString Album;
    QString Year;
    QString Genre;
    QString Comment;
    uint16_t Track = 0;
    QString TrackString; ///< the track frame's text, such as 3/12

private:
    struct TFrameReader;
};

/// The text of a frame's content: the encoding byte followed by the text (ISO-8859-1 read by
/// the 8-bit text rule, UTF-16 with or without byte-order mark, UTF-16BE, UTF-8); the first
/// value of a NUL-separated list, blanks and control characters trimmed from both ends.
QString DecodeID3v2Text(QByteArrayView Content);

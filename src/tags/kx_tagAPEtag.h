// kx_tagAPEtag.h: APE tag (versions 1 and 2) at the end of a file, before an optional ID3v1 block
#pragma once
#include <QByteArrayView>
#include <QString>
#include <cstdint>

class QIODevice;

class TAPEtag final
{
public:
    void Reset() { *this = TAPEtag(); }
    /// Never throws; false when the file cannot be opened or holds fewer than 128 bytes.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);

    bool Exists = false; ///< an "APETAGEX" footer was found
    int32_t Version = 0; ///< 1000 or 2000
    int32_t Size = 0; ///< the footer's tag size: the items plus the footer
    QString Title;
    QString Artist;
    QString Album;
    QString Year;
    QString Genre;
    QString Comment;
    QString Copyright;
    uint8_t Track = 0;

private:
    void readItems(QIODevice& Device, qint64 Begin, qint64 End, uint32_t Count);
    void offer(QByteArrayView Key, QByteArrayView Value);
};

/// UTF-8 bytes as text; decoding stops at the first malformed sequence.
QString DecodeUTF8(QByteArrayView Bytes);

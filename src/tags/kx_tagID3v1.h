// kx_tagID3v1.h: the 128-byte ID3v1 block at the end of a file
#pragma once
#include <QString>
#include <cstdint>

class QIODevice;

/// Size of the block; other readers step over it at the end of a file.
constexpr qint64 kID3v1Size = 128;

class TID3v1 final
{
public:
    void Reset() { *this = TID3v1(); }
    /// Never throws; false when the file cannot be opened or holds fewer than 128 bytes.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);
    /// The genre table name of GenreID, empty for a number outside the table.
    QString GenreName() const;

    bool Exists = false;
    uint8_t VersionID = 1; ///< 1 for ID3v1.0, 2 for ID3v1.1
    QString Title;
    QString Artist;
    QString Album;
    QString Year;
    QString Comment;
    uint8_t Track = 0; ///< only ID3v1.1 carries one
    uint8_t GenreID = 255;
};

/// The ID3v1 genre list with its customary extensions (0 to 147); empty outside it.
QString ID3v1GenreName(int GenreID);

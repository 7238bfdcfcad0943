// kx_tagCDAtrack.h: the stub file of an audio CD track and its entry in the CD player database
#pragma once
#include <QString>
#include <cstdint>

class QIODevice;

class TCDAtrack final
{
public:
    void Reset() { *this = TCDAtrack(); }
    /// Never throws; false only when the file cannot be opened.
    bool Read(const QString& FileName);
    bool Read(QIODevice& Device);

    bool Valid = false;
    QString Title; ///< the track's title
    QString Artist;
    QString Album;
    double Duration = 0; ///< seconds
    double Position = 0; ///< seconds from the start of the disc
    uint16_t Track = 0;
};

/// The CD player database "cdplayer.ini" in the program's data folder; without it the titles
/// stay empty.
QString CdPlayerDatabasePath();

// kx_tagCDAtrack.cpp: the stub file of an audio CD track
#include "tags/kx_tagCDAtrack.h"
#include "base/kx_unit_ByteReader.h"
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_Profile.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>

namespace {
// Reads the 44-byte RIFF stub of a CD track and looks up its titles in the CD player database. The
// disc serial names the section, the track number is the key of the track's title, and times come
// from the stub itself.
constexpr qint64 kStubSize = 44;
// Audio CDs count 75 frames a second, so 13500 frames are 180 seconds.
constexpr double kFramesPerSecond = 75;
} // namespace

QString CdPlayerDatabasePath()
{
    return DataFolder() + QStringLiteral("cdplayer.ini");
}

bool TCDAtrack::Read(const QString& FileName)
{
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& d) { return Read(d); });
}

bool TCDAtrack::Read(QIODevice& Device)
{
    Reset();
    if (!Device.isReadable())
        return false;
    QByteArray stub = ReadAt(Device, 0, kStubSize);
    // Zero padding keeps the fixed offsets below inside the buffer for a short file.
    stub.resize(kStubSize, '\0');

    if (stub.startsWith("RIFF") && stub.mid(8, 8) == "CDDAfmt ") {
        const uint16_t track = PeekU16LE(stub, 22);
        // Sections are named by the serial in upper-case hexadecimal, at least two digits.
        const QString disc = QString::number(PeekU32LE(stub, 24), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        TProfile database;
        database.Load(CdPlayerDatabasePath());
        // Depends on the stub alone, not on a database entry.
        Valid = true;
        Title = database.ReadString(disc, QString::number(track));
        Artist = database.ReadString(disc, QStringLiteral("artist"));
        Album = database.ReadString(disc, QStringLiteral("title"));
        Duration = PeekU32LE(stub, 32) / kFramesPerSecond;
        Position = PeekU32LE(stub, 28) / kFramesPerSecond;
        Track = track;
    }
    return true;
}

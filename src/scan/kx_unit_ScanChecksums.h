// kx_unit_ScanChecksums.h: content checksums read while a scan records files
#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

class TLibFolderItem;
class TProgress;
class TStringList;

/// Reads the checksum of each file a scan records, when the user asked for checksums. The
/// progress counts bytes and shows the rate; Stop ends the read of a file at its next block.
/// A file that cannot be read is a message line and keeps no checksum.
class TScanChecksums
{
public:
    explicit TScanChecksums(TProgress& Progress)
        : m_progress(Progress)
    {
    }

    bool Enabled = false;

    /// Reads Path into Entry's checksum line. PositionBefore is the progress position the
    /// action had before this file's bytes.
    void Read(const QString& Path, TLibFolderItem& Entry, TStringList* Captions, qint64 PositionBefore);
    /// Drops the checksum of an entry whose size or date a scan found changed: it no longer
    /// describes the file, and would make a verify call the new file damaged.
    static void Forget(TLibFolderItem& Entry, qint64 NewSize, double NewDate);

private:
    bool step(const QString& Path, qint64 PositionBefore, qint64 BytesRead);

    TProgress& m_progress;
    qint64 m_bytes = 0; // read by this scan before the current file
    QElapsedTimer m_clock; // since the first checksum of this scan
    QElapsedTimer m_shown; // since the rate was last shown
};

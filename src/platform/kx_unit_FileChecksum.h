// kx_unit_FileChecksum.h: reads a file of a scanned medium once and gives its 128-bit XXH3 checksum
#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

struct TFileChecksum
{
    enum TStatus {
        Read, // High and Low hold the checksum
        Unreadable, // could not be opened or read (Error holds errno); also a file that vanished
        NotRegular, // a FIFO, socket or device took the file's place: never read
        Changed, // size or time changed while it was read: the bytes read describe no one state
        Stopped, // the step callback asked to stop
    };
    TStatus Status = Unreadable;
    quint64 High = 0;
    quint64 Low = 0;
    int Error = 0;
};

/// Called after each block with the bytes read so far of this file; false stops the read.
using TChecksumStep = std::function<bool(qint64 BytesRead)>;

/// Reads Path from start to end in large blocks and hashes what it read with XXH3-128.
/// Opens only regular files and never blocks on a special file (OpenRegularFile).
TFileChecksum ReadFileChecksum(const QString& Path, const TChecksumStep& Step = {});

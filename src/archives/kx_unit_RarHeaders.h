// kx_unit_RarHeaders.h: walks the block headers of one RAR 4 or RAR 5 volume, never unpacking
#pragma once
#include <QString>
#include <cstdint>

class QIODevice;

/// What one file header of a volume says.
struct TRarFileHeader
{
    QString Name; // folders separated by "/"
    QByteArray Name8; // the stored 8-bit name (RAR 5: UTF-8), "/" between folders
    uint64_t PackedSize = 0; // data bytes in this volume
    uint64_t UnpackedSize = 0;
    unsigned HostOS = 0; // the library's codes: 0 MS-DOS, 1 OS/2, 2 Windows, 3 Unix …
    uint32_t FileCRC = 0;
    bool CRCStored = false; // FileCRC is the CRC-32 of the whole member's data
    uint32_t DosTime = 0; // MS-DOS date (high half) and time (low half)
    uint64_t FileTime = 0; // Windows FILETIME when the header holds a precise time, else 0
    unsigned UnpVer = 0;
    unsigned Method = 0;
    unsigned Attributes = 0; // Windows attribute bits
    bool Directory = false;
    bool Encrypted = false;
    bool Solid = false;
    bool SplitBefore = false;
    bool SplitAfter = false;
};

/// Reads the headers of one volume from its start: the signature (also behind a
/// self-extractor's code), the main header, then one file header after another, seeking over
/// the data. Every length is checked against the file before anything is read or allocated;
/// every step moves forward.
class TRarHeaderWalker
{
public:
    enum class TOpen { Opened, NotRar };
    /// NotRar when no signature is found. Device stays owned by the caller and must outlive the
    /// walk.
    TOpen Open(QIODevice& Device);

    bool Rar5 = false;
    bool Volume = false; // part of a volume set
    bool Solid = false;
    bool EncryptedHeaders = false; // nothing past the main header can be read without the password

    /// The next file header: 0 (success), 10 (end of this volume), 12 (damaged or cut header).
    /// Service blocks (comments, recovery records) are passed over.
    int Next(TRarFileHeader& Header);
    /// Whether the data of the last header lies whole in this volume.
    bool DataComplete() const { return m_dataEnd <= m_size; }
    /// After the end: the volume says the set goes on (its end block, or a member split
    /// over its end).
    bool NextVolumeFollows() const { return m_nextVolume; }

private:
    int next4(TRarFileHeader& Header);
    int next5(TRarFileHeader& Header);
    bool openMain4();
    bool openMain5();

    QIODevice* m_device = nullptr; // not owned
    qint64 m_size = 0;
    qint64 m_pos = 0; // start of the next block
    qint64 m_dataEnd = 0; // end of the last file header's data
    bool m_nextVolume = false;
    bool m_mainDamaged = false;
    bool m_lastSplitAfter = false;
};

/// CRC-32 (the polynomial of ZIP and RAR).
uint32_t RarCrc32(const char* Data, qsizetype Size, uint32_t Crc = 0);

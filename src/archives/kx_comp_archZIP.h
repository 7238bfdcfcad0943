// kx_comp_archZIP.h: lists the members of a ZIP archive without decompressing anything
#pragma once
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

// One member of the archive. Taken from the central directory when the archive has a
// readable one, else from the member's local header.
struct ZipDirEntry
{
    uint16_t VersionNeeded = 0;
    uint16_t Flags = 0;
    uint16_t Method = 0;
    uint16_t ModTime = 0; // MS-DOS time
    uint16_t ModDate = 0; // MS-DOS date
    uint32_t CRC32 = 0;
    int64_t CompressedSize = 0; // 64-bit: from the ZIP64 extra field or a data descriptor when needed
    int64_t UncompressedSize = 0; // what a member's size in the library is
    uint16_t FileNameLength = 0;
    uint16_t ExtraFieldLength = 0;
    QString FileName; // as stored, folders separated by "/"; the whole name is kept
    double ModTimeUtc = 0; // days since 1899-12-30, UTC, from an extended-timestamp or NTFS field; 0: none

    // Time in the low half, date in the high half, as MS-DOS stores a date-time.
    uint32_t DosDateTime() const { return uint32_t(ModDate) << 16 | ModTime; }
    // The member's time for the library: the precise UTC time when the archive holds one (as
    // file times are kept), else the MS-DOS wall clock as stored.
    double MemberTime() const;
};

// A read that failed part-way. Entries read before it are delivered first (OnDirUpdate).
class EZipError : public std::exception
{
public:
    EZipError(const char* Key, const char* Text)
        : m_key(Key)
        , m_text(Text)
    {
    }
    const char* Key() const { return m_key; } // the language key of Text ("txtzipmsg…")
    const char* what() const noexcept override { return m_text; }

private:
    const char* m_key;
    const char* m_text;
};

class TZip
{
public:
    using TDirUpdateEvent = std::function<void(TZip& Sender)>;
    using TMessageEvent = std::function<void(TZip& Sender, int32_t ErrorCode, const QString& Message)>;

    // Message codes of OnMessage.
    static constexpr int32_t kNoEntriesFound = 1;

    const QString& ZipFilename() const { return m_zipFilename; }
    // Stores the name and reads the archive at once. Throws EZipError when a read fails
    // part-way (after OnDirUpdate has delivered what was read).
    void SetZipFilename(const QString& FileName);

    int Count() const { return int(m_entries.size()); }
    const ZipDirEntry& Entries(int Index) const { return m_entries.at(size_t(Index)); }

    TDirUpdateEvent OnDirUpdate; // after every read
    TMessageEvent OnMessage; // "no valid entries": a message line, not a question

private:
    void read();
    bool readCentralDirectory(class QFile& File);
    void walkLocalHeaders(class QFile& File);
    void message(int32_t Code, const QString& Text);

    QString m_zipFilename;
    std::vector<ZipDirEntry> m_entries;
};

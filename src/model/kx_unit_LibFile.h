// kx_unit_LibFile.h: the binary library file: its stream of primitive values and records, save and load
#pragma once
#include "base/kx_unit_DisplayText.h"
#include "base/kx_unit_Error.h"
#include "model/kx_unit_ScanTexts.h"
#include <QByteArray>
#include <QString>
#include <memory>

class QFileDevice;
class TLibObj;
class TLibFolder;
class TLibFolderItem;
class TLibColItem;
class TProgress;
class TStringList;
class TLibBlockHasher;

/// Version text of the files this program writes, and of the older files it still reads
/// (they lack the tag text of each entry).
inline const QString kLibraryVersion = QStringLiteral("Kavorex 2.3");
inline const QString kLibraryVersion22 = QStringLiteral("Kavorex 2.2");

/// Texts are stored with an int32 byte count; longer texts are cut on saving.
constexpr qint32 kMaxLibText = 65535;

enum class TLibFileMode { Create, Read };

/// How every failure of a library file is told: the file's name, ": " and the reason.
QString LibFileErrorText(const QString& FileName, const QString& Reason);

/// A library file opened for writing (a new file that replaces the old one only on Commit)
/// or for reading. Numbers are little-endian; a text is an int32 byte count and UTF-8 bytes.
///
/// Reading never trusts the file: a negative count or a text length above kMaxLibText throws
/// EKavorex with the "errWrongFile" text after the file name (LibFileErrorText), a value past
/// the end of the file with "errLibTruncated", so a damaged file can neither overrun a buffer
/// nor make the loader allocate or loop without bound.
/// Writing or opening failures throw EKavorex naming the file and the system's reason.
class TLibFile final
{
public:
    TLibFile(const QString& FileName, TLibFileMode Mode);
    /// A new file that was not committed is discarded; the old file stays as it was.
    ~TLibFile();
    TLibFile(const TLibFile&) = delete;
    TLibFile& operator=(const TLibFile&) = delete;

    const QString& FileName() const { return m_fileName; }
    TLibFileMode Mode() const { return m_mode; }
    /// Reading: bytes consumed so far; writing: bytes written so far.
    qint64 Position() const;
    /// Reading: size of the file in bytes.
    qint64 Size() const { return m_size; }

    // Advanced by the record writers.
    qint64 FoldersWritten = 0;
    qint64 VolumesWritten = 0;
    qint64 EntriesWritten = 0;
    qint64 CollectionsWritten = 0;
    qint64 SizeWritten = 0; // total Size of the entries written
    qint64 CategoriesWritten = 0; // kept for the record layout; nothing advances it

    void WriteInt32(qint32 Value);
    void WriteInt64(qint64 Value);
    void WriteDate(TDateTime Value);
    void WriteByte(quint8 Value);
    /// UTF-8, cut to kMaxLibText bytes at a character boundary, so every text reads back.
    void WriteText(QStringView Value);

    qint32 ReadInt32();
    qint64 ReadInt64();
    TDateTime ReadDate();
    quint8 ReadByte();
    /// Ends at the first NUL byte; bytes that are not valid UTF-8 read as Windows-1252.
    QString ReadText();
    /// ReadText for a text that is copied at once: a view valid until the next read.
    QStringView ReadTextView();

    /// Version, Comments, VolumeNodeCount, CollectionNodeCount, Category, CategoryCount.
    void WriteHeader(const TLibObj& Library);
    void ReadHeader(TLibObj& Library);
    /// Takes the folder's entry count as its ItemCount.
    void WriteFolder(TLibFolder& Folder);
    void ReadFolder(TLibFolder& Folder);
    void WriteEntry(const TLibFolderItem& Entry, bool WithTags);
    void ReadEntry(TLibFolderItem& Entry, bool WithTags);
    void WriteColItem(const TLibColItem& Item);
    void ReadColItem(TLibColItem& Item);

    /// Writing: appends the checksum record of all written so far (see kx_unit_LibIntegrity.h);
    /// the last thing written.
    void WriteChecksumRecord();
    /// Writing: every byte reaches the disk and the new file replaces the old one.
    void Commit();

    /// Reading: the bytes from Offset on count as absent; a read that needs them throws and
    /// PastLimit() tells it apart from a file that ends early.
    void LimitTo(qint64 Offset);
    bool PastLimit() const { return m_pastLimit; }
    /// Reading: true when the bytes left after the last read are the start of a checksum
    /// record cut short (a file that lost its end right after its records).
    bool AtCutChecksumRecord();

private:
    void writeRaw(const char* Data, qsizetype Count);
    void flushOut();
    const char* take(qsizetype Count);
    [[noreturn]] void failed(const QString& Reason) const;
    [[noreturn]] void damaged() const;
    qint32 checkedCount(qint32 Count) const;
    QByteArrayView takeText();

    QString m_fileName;
    TLibFileMode m_mode;
    std::unique_ptr<QFileDevice> m_file;
    qint64 m_size = 0;
    QByteArray m_buffer; // writing: bytes not yet handed to the file; reading: a window of the file
    qsizetype m_bufPos = 0; // reading: next unread byte of m_buffer
    qint64 m_bufStart = 0; // file offset of m_buffer[0] (reading) or of the unflushed bytes (writing)
    QString m_text; // reading: the text ReadTextView last gave
    std::unique_ptr<TLibBlockHasher> m_hasher; // writing, until the checksum record is written
    qint64 m_limit = -1; // reading: LimitTo's offset, -1: the file's size
    bool m_pastLimit = false;
};

/// A file whose checksum record shows damage: where the first damaged block begins.
class ELibDamaged : public EKavorex
{
public:
    ELibDamaged(const QString& FileName, qint64 From);
    qint64 DamagedFrom;
};

/// Writes the library to FileName, replacing the file only when the whole library was written.
/// On success FileName becomes the library's and Modified false; a failure or Stop throws
/// EKavorex, leaves the old file whole and keeps FileName and Modified.
void SaveLibrary(TLibObj& Library, const QString& FileName, TProgress& Progress);

/// What a load needs besides the file.
struct TLoadOptions
{
    TProgress& Progress;
    bool AlphaSort = true; // the volume tree is sorted after the load
    TStringList* Locations = nullptr; // not owned: takes the volumes' locations (null: none)
    TStringList* Categories = nullptr; // not owned: takes the library's categories (null: none)
    const TScanTexts* Texts = nullptr; // not owned: given to the volumes read, and to their folders as it says
    bool Recount = true; // false when the end of Progress's action counts the library itself
    /// >= 0: only the records that end before this offset are read (what precedes the damage
    /// of a damaged file), and the library is left incomplete: modified, without a file name.
    qint64 ReadUpTo = -1;
    /// OpenLibrary asks whether to load what precedes the damage of a damaged file; without,
    /// the damage is an error.
    bool OfferPartial = true;
};

/// Reads FileName into the library: replacing its contents, or with Import adding the file's
/// volumes, collections and categories. A missing file shows "errFNF" and changes nothing. A
/// file that cannot be opened, or whose checksum record shows damage (ELibDamaged, unless
/// Options.ReadUpTo is given), throws before anything changes. A damaged file or a wrong
/// version throws an error naming the file, without a "msgsLoaded" summary, after taking back
/// all it had read: an import leaves the library as it was, an open leaves a new empty library
/// without a file name. Stop throws after keeping what was read so far.
void LoadLibrary(TLibObj& Library, const QString& FileName, bool Import, const TLoadOptions& Options);

/// The six header values of FileName in a detached library object; a file too short for them
/// gives the values read so far (an empty version for an empty file). Throws EKavorex when
/// the file cannot be opened.
std::unique_ptr<TLibObj> ReadHeader(const QString& FileName);

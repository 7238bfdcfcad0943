// kx_unit_LibFile.cpp: the stream of primitive values and records of a library file
#include "model/kx_unit_LibFile.h"
#include "base/kx_unit_Error.h"
#include "base/kx_unit_SizeArith.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibIntegrity.h"
#include "model/kx_unit_TagClasses.h"
#include "platform/kx_unit_Text8.h"
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reading goes through a window of the file and writing through a buffer, so the per-value
// cost is a bounds check and a copy instead of a device call. The window holds any text.
constexpr qsizetype kReadWindow = 1 << 20;
constexpr qsizetype kWriteChunk = 256 << 10;
static_assert(kReadWindow > kMaxLibText + 8);

// Cuts UTF-8 bytes to at most Max bytes without splitting a character.
void cutUtf8(QByteArray& Bytes, qsizetype Max)
{
    if (Bytes.size() <= Max)
        return;
    qsizetype cut = Max;
    while (cut > 0 && (static_cast<unsigned char>(Bytes[cut]) & 0xC0) == 0x80)
        --cut;
    Bytes.truncate(cut);
}

// The new file takes the old one's place, so it takes its rights too: the mode always, and
// the owner and group where the saver may set them (root saving another user's library; an
// ordinary user can at most hand the file to a group of their own). A first save gets the
// usual mode.
void keepRightsOf(const QString& FileName, QSaveFile& NewFile)
{
    struct stat old = {};
    if (::stat(QFile::encodeName(FileName).constData(), &old) != 0)
        return;
    const int fd = NewFile.handle();
    // Owner and group, else the group alone, else neither: the file is then the saver's.
    [[maybe_unused]] const bool kept
        = fchown(fd, old.st_uid, old.st_gid) == 0 || fchown(fd, uid_t(-1), old.st_gid) == 0;
    // After the owner: a change of owner clears the set-id bits.
    fchmod(fd, old.st_mode & 07777);
}

} // namespace

TLibFile::TLibFile(const QString& FileName, TLibFileMode Mode)
    : m_fileName(FileName)
    , m_mode(Mode)
{
    if (Mode == TLibFileMode::Create) {
        // Unbuffered: a short write (a full disk, a size limit) must show here, where it is
        // checked; a buffered QSaveFile can commit a file cut short without saying so.
        auto file = std::make_unique<QSaveFile>(FileName);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            failed(file->errorString());
        keepRightsOf(FileName, *file);
        m_file = std::move(file);
        m_buffer.reserve(kWriteChunk + kMaxLibText * 2);
        m_hasher = std::make_unique<TLibBlockHasher>();
    } else {
        m_file = std::make_unique<QFile>(FileName);
        if (!m_file->open(QIODevice::ReadOnly))
            failed(m_file->errorString());
        m_size = m_file->size();
        m_limit = m_size;
    }
}

// QSaveFile discards its new file unless it was committed.
TLibFile::~TLibFile() = default;

qint64 TLibFile::Position() const
{
    return m_mode == TLibFileMode::Read ? m_bufStart + m_bufPos : m_bufStart + m_buffer.size();
}

QString LibFileErrorText(const QString& FileName, const QString& Reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(FileName), Reason);
}

void TLibFile::failed(const QString& Reason) const
{
    throw EKavorex(LibFileErrorText(m_fileName, Reason));
}

// What a damaged file gives: a value past its end, a negative count, a text above the limit.
void TLibFile::damaged() const
{
    failed(GetText(QStringLiteral("errWrongFile")));
}

ELibDamaged::ELibDamaged(const QString& FileName, qint64 From)
    : EKavorex(
        LibFileErrorText(FileName, FormatText(GetText(QStringLiteral("errLibDamaged")), { QString::number(From) })))
    , DamagedFrom(From)
{
}

// ---- writing ---------------------------------------------------------------------------

void TLibFile::writeRaw(const char* Data, qsizetype Count)
{
    m_buffer.append(Data, Count);
    if (m_buffer.size() >= kWriteChunk)
        flushOut();
}

void TLibFile::flushOut()
{
    if (m_hasher)
        m_hasher->Add(m_buffer.constData(), m_buffer.size());
    // A short write is retried, so a lasting failure ends in an error that gives its reason.
    for (qsizetype done = 0; done < m_buffer.size();) {
        const qint64 written = m_file->write(m_buffer.constData() + done, m_buffer.size() - done);
        if (written <= 0)
            failed(m_file->errorString());
        done += written;
    }
    m_bufStart += m_buffer.size();
    m_buffer.clear();
}

void TLibFile::WriteInt32(qint32 Value)
{
    char bytes[4];
    qToLittleEndian(Value, bytes);
    writeRaw(bytes, 4);
}

void TLibFile::WriteInt64(qint64 Value)
{
    char bytes[8];
    qToLittleEndian(Value, bytes);
    writeRaw(bytes, 8);
}

void TLibFile::WriteDate(TDateTime Value)
{
    quint64 bits;
    std::memcpy(&bits, &Value, 8);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    writeRaw(bytes, 8);
}

void TLibFile::WriteByte(quint8 Value)
{
    const char byte = char(Value);
    writeRaw(&byte, 1);
}

void TLibFile::WriteText(QStringView Value)
{
    // Most texts are short ASCII names or empty: those go straight into the buffer.
    const char16_t* chars = Value.utf16();
    const qsizetype length = Value.size();
    if (std::all_of(chars, chars + length, [](char16_t c) { return c < 0x80; })) {
        const qint32 count = qint32(std::min<qsizetype>(length, kMaxLibText));
        WriteInt32(count);
        const qsizetype at = m_buffer.size();
        m_buffer.resize(at + count);
        std::copy(chars, chars + count, m_buffer.data() + at);
        if (m_buffer.size() >= kWriteChunk)
            flushOut();
        return;
    }
    QByteArray bytes = EncodeText8(Value.toString());
    cutUtf8(bytes, kMaxLibText);
    WriteInt32(qint32(bytes.size()));
    writeRaw(bytes.constData(), bytes.size());
}

void TLibFile::WriteChecksumRecord()
{
    flushOut();
    const QByteArray record = m_hasher->Record(m_bufStart);
    m_hasher.reset();
    writeRaw(record.constData(), record.size());
}

void TLibFile::Commit()
{
    flushOut();
    if (!static_cast<QSaveFile*>(m_file.get())->commit())
        failed(m_file->errorString());
}

// ---- reading ---------------------------------------------------------------------------

void TLibFile::LimitTo(qint64 Offset)
{
    m_limit = std::clamp<qint64>(Offset, 0, m_size);
}

bool TLibFile::AtCutChecksumRecord()
{
    const qint64 left = m_limit - Position();
    if (left <= 0)
        return false;
    const qint64 n = std::min<qint64>(left, qint64(sizeof kLibChecksumMagic) - 1);
    return std::memcmp(take(qsizetype(n)), kLibChecksumMagic, size_t(n)) == 0;
}

const char* TLibFile::take(qsizetype Count)
{
    if (m_buffer.size() - m_bufPos < Count) {
        m_buffer.remove(0, m_bufPos);
        m_bufStart += m_bufPos;
        m_bufPos = 0;
        const qsizetype have = m_buffer.size();
        m_buffer.resize(std::max(kReadWindow, Count));
        const qint64 room = std::min<qint64>(m_buffer.size() - have, m_limit - (m_bufStart + have));
        const qint64 got = room > 0 ? m_file->read(m_buffer.data() + have, room) : 0;
        if (got < 0)
            failed(m_file->errorString());
        m_buffer.resize(have + got);
        if (m_buffer.size() < Count) {
            const qint64 end = m_bufStart + m_buffer.size();
            m_pastLimit = m_limit < m_size;
            failed(FormatText(GetText(QStringLiteral("errLibTruncated")), { QString::number(end) }));
        }
    }
    const char* bytes = m_buffer.constData() + m_bufPos;
    m_bufPos += Count;
    return bytes;
}

qint32 TLibFile::ReadInt32()
{
    return qFromLittleEndian<qint32>(take(4));
}

qint64 TLibFile::ReadInt64()
{
    return qFromLittleEndian<qint64>(take(8));
}

TDateTime TLibFile::ReadDate()
{
    const quint64 bits = qFromLittleEndian<quint64>(take(8));
    TDateTime value;
    std::memcpy(&value, &bits, 8);
    return value;
}

quint8 TLibFile::ReadByte()
{
    return quint8(*take(1));
}

QByteArrayView TLibFile::takeText()
{
    const qint32 count = ReadInt32();
    if (count < 0 || count > kMaxLibText)
        damaged();
    if (count == 0)
        return {};
    const char* bytes = take(count); // past the end: the file was cut short
    const void* nul = std::memchr(bytes, 0, size_t(count));
    return QByteArrayView(bytes, nul ? static_cast<const char*>(nul) - bytes : count);
}

QString TLibFile::ReadText()
{
    const QByteArrayView bytes = takeText();
    return bytes.isEmpty() ? QString() : DecodeText8(bytes);
}

QStringView TLibFile::ReadTextView()
{
    const QByteArrayView bytes = takeText();
    // Most names are ASCII, which reads the same in either encoding: widened in place, a
    // million names make no million temporary texts.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; })) {
        m_text.resize(bytes.size());
        std::transform(bytes.begin(), bytes.end(), reinterpret_cast<char16_t*>(m_text.data()),
            [](char c) { return char16_t(quint8(c)); });
    } else {
        m_text = DecodeText8(bytes);
    }
    return m_text;
}

// ---- records ---------------------------------------------------------------------------

// A count of records or names; a negative one can only come from a damaged file.
qint32 TLibFile::checkedCount(qint32 Count) const
{
    if (Count < 0)
        damaged();
    return Count;
}

void TLibFile::WriteHeader(const TLibObj& Library)
{
    WriteText(Library.Version);
    WriteText(Library.Comments);
    WriteInt32(Library.VolumeNodeCount);
    WriteInt32(Library.CollectionNodeCount);
    WriteText(Library.Category);
    WriteInt32(Library.CategoryCount);
}

void TLibFile::ReadHeader(TLibObj& Library)
{
    Library.Version = ReadText();
    Library.Comments = ReadText();
    Library.VolumeNodeCount = checkedCount(ReadInt32());
    Library.CollectionNodeCount = checkedCount(ReadInt32());
    Library.Category = ReadText();
    Library.CategoryCount = checkedCount(ReadInt32());
}

void TLibFile::WriteFolder(TLibFolder& Folder)
{
    Folder.ItemCount = Folder.Count();
    WriteText(Folder.Name);
    WriteDate(Folder.Date);
    WriteText(Folder.Category);
    WriteText(Folder.Comments);
    WriteText(Folder.Location);
    WriteInt32(Folder.Level);
    WriteInt32(Folder.IsSubfolder);
    WriteInt32(Folder.ItemCount);
    WriteInt32(Folder.AbsoluteIndex);
    WriteText(Folder.Serial);
    WriteText(Folder.SourcePath);
    ++FoldersWritten;
    if (Folder.IsSubfolder == 0)
        ++VolumesWritten;
}

void TLibFile::ReadFolder(TLibFolder& Folder)
{
    Folder.Name = ReadText();
    Folder.Date = ReadDate();
    Folder.Category = ReadText();
    Folder.Comments = ReadText();
    Folder.Location = ReadText();
    Folder.Level = ReadInt32();
    Folder.IsSubfolder = ReadInt32();
    Folder.ItemCount = checkedCount(ReadInt32());
    Folder.AbsoluteIndex = ReadInt32();
    Folder.Serial = ReadText();
    Folder.SourcePath = ReadText();
}

void TLibFile::WriteEntry(const TLibFolderItem& Entry, bool WithTags)
{
    WriteText(Entry.Name());
    WriteDate(Entry.Date);
    WriteInt64(Entry.Size);
    WriteText(Entry.Category());
    WriteText(Entry.Comments());
    WriteByte(Entry.IsFolder ? 1 : 0);
    if (WithTags)
        WriteText(Entry.Tags() && !Entry.Tags()->Items.isEmpty() ? Entry.Tags()->Text() : QString());
    ++EntriesWritten;
    AddToSize(SizeWritten, Entry.Size);
}

void TLibFile::ReadEntry(TLibFolderItem& Entry, bool WithTags)
{
    Entry.SetName(ReadTextView());
    Entry.Date = ReadDate();
    // The program never writes a negative size; one in a damaged file is read as unknown,
    // so the rest of the library still loads and no total goes below zero.
    Entry.Size = std::max<qint64>(ReadInt64(), 0);
    Entry.SetCategory(ReadText());
    Entry.SetComments(ReadText());
    Entry.IsFolder = ReadByte() != 0;
    if (WithTags) {
        const QString tags = ReadText();
        if (!tags.isEmpty())
            EntryTags(Entry).SetText(tags);
        else if (Entry.Tags())
            Entry.Tags()->SetText(tags);
    }
}

void TLibFile::WriteColItem(const TLibColItem& Item)
{
    WriteText(Item.Caption);
    WriteInt32(Item.Kind);
    WriteInt32(Item.Level);
    WriteText(Item.Memo);
    WriteText(Item.Url);
    WriteInt32(Item.LinkedFolderIndex);
    WriteText(Item.LinkedPath);
    WriteInt32(Item.ImageIndex);
    ++CollectionsWritten;
}

void TLibFile::ReadColItem(TLibColItem& Item)
{
    Item.Caption = ReadText();
    Item.Kind = ReadInt32();
    Item.Level = ReadInt32();
    Item.Memo = ReadText();
    Item.Url = ReadText();
    Item.LinkedFolderIndex = ReadInt32();
    Item.LinkedPath = ReadText();
    Item.ImageIndex = ReadInt32();
}

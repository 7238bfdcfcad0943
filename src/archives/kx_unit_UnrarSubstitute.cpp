// kx_unit_UnrarSubstitute.cpp: UnRAR-style listing on libarchive
#include "archives/kx_unit_UnrarSubstitute.h"
#include "base/kx_unit_ByteReader.h"
#include "platform/kx_unit_RegularFile.h"
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <ctime>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

const QByteArrayView kRar4Signature("Rar!\x1a\x07\x00", 7);
const QByteArrayView kRar5Signature("Rar!\x1a\x07\x01\x00", 8);
// Self-extracting archives carry their code first; the signature is looked for this far.
constexpr qint64 kMaxSfxStub = 1 << 20;
constexpr int kMaxVolumes = 10000;
constexpr size_t kBlockSize = 64 * 1024;
constexpr uint8_t kRar4MainHeader = 0x73;
constexpr uint16_t kRar4VolumeFlag = 0x0001;
constexpr uint16_t kRar4EncryptedHeadersFlag = 0x0080;
constexpr uint64_t kRar5MainHeader = 1;
constexpr uint64_t kRar5EncryptionHeader = 4;
constexpr uint64_t kRar5VolumeFlag = 0x0001;
constexpr int64_t kFileTimeUnixOffset = 11644473600; // seconds from 1601 to 1970
constexpr unsigned kAttrReadOnly = 0x01;
constexpr unsigned kAttrDirectory = 0x10;
constexpr size_t kPasswordBufferSize = 128;

struct ArchiveFacts
{
    bool Rar5 = false;
    bool Volume = false;
    bool EncryptedHeaders = false;
};

uint64_t readVint(TByteReader& R)
{
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        const uint8_t b = R.U8();
        value |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80) || R.Failed())
            return value;
    }
    return value;
}

// The main header's flags; false when the file holds no RAR signature near its start.
bool peekArchive(const QString& FileName, ArchiveFacts& Facts)
{
    QFile file;
    if (!OpenRegularFile(file, FileName))
        return false;
    const QByteArray head = ReadAt(file, 0, kMaxSfxStub);
    const qsizetype at4 = head.indexOf(kRar4Signature);
    const qsizetype at5 = head.indexOf(kRar5Signature);
    if (at4 < 0 && at5 < 0)
        return false;
    Facts.Rar5 = at5 >= 0 && (at4 < 0 || at5 < at4);
    TByteReader r(head);
    if (Facts.Rar5) {
        r.Seek(at5 + kRar5Signature.size() + 4); // header CRC
        readVint(r); // header size
        const uint64_t type = readVint(r);
        Facts.EncryptedHeaders = type == kRar5EncryptionHeader;
        if (type == kRar5MainHeader) {
            const uint64_t flags = readVint(r);
            if (flags & 0x01)
                readVint(r); // extra area size
            if (flags & 0x02)
                readVint(r); // data size
            Facts.Volume = readVint(r) & kRar5VolumeFlag;
        }
    } else {
        r.Seek(at4 + kRar4Signature.size() + 2); // header CRC
        if (r.U8() == kRar4MainHeader) {
            const uint16_t flags = r.U16LE();
            Facts.Volume = flags & kRar4VolumeFlag;
            Facts.EncryptedHeaders = flags & kRar4EncryptedHeadersFlag;
        }
    }
    return true;
}

// name.part1.rar -> name.part2.rar (digits keep their width); name.rar -> name.r00 -> name.r01
// ... name.r99 -> name.s00.
QString nextVolumeName(const QString& Name)
{
    static const QRegularExpression partStyle(
        QStringLiteral("^(.*\\.part)(\\d+)(\\.rar)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = partStyle.match(Name);
    if (m.hasMatch()) {
        const QString digits = m.captured(2);
        return m.captured(1) + QString::number(digits.toULongLong() + 1).rightJustified(digits.size(), u'0')
            + m.captured(3);
    }
    if (Name.size() < 4 || Name[Name.size() - 4] != u'.')
        return {};
    const QString stem = Name.left(Name.size() - 3);
    const QString ext = Name.right(3);
    if (ext.compare(QLatin1String("rar"), Qt::CaseInsensitive) == 0)
        return stem + (ext[0].isUpper() ? QStringLiteral("R00") : QStringLiteral("r00"));
    bool ok = false;
    const int n = ext.mid(1).toInt(&ok);
    if (!ok || !ext[0].isLetter())
        return {};
    if (n < 99)
        return stem + ext[0] + QString::number(n + 1).rightJustified(2, u'0');
    return ext[0].toLower() == u'z' ? QString() : stem + QChar(ext[0].unicode() + 1) + QStringLiteral("00");
}

struct SubstituteArchive
{
    QString FileName;
    ArchiveFacts Facts;
    unsigned OpenMode = RAR_OM_LIST;
    UNRARCALLBACK Callback = nullptr;
    intptr_t UserData = 0;
    CHANGEVOLPROC ChangeVolProc = nullptr;
    QByteArray Password;
    std::vector<QByteArray> Volumes;
    std::vector<int> VolumeFds; // open while libarchive reads: it reads them, not their names
    QString MissingVolume; // the name after the last volume found, when the set may go on
    struct archive* Reader = nullptr;
    bool Opened = false;
    bool Ended = false;
    bool DataPending = false; // a header was delivered and its data is not skipped yet

    ~SubstituteArchive()
    {
        if (Reader)
            archive_read_free(Reader);
        for (int fd : VolumeFds)
            ::close(fd);
    }

    // The library's answer to a volume message: -1 stops.
    int volumeMessage(const QString& Name, intptr_t Mode)
    {
        QByteArray buffer = QFile::encodeName(Name);
        buffer.resize(std::max<qsizetype>(buffer.size() + 1, 1024), '\0');
        if (Callback)
            return Callback(UCM_CHANGEVOLUME, UserData, intptr_t(buffer.data()), Mode);
        return ChangeVolProc ? ChangeVolProc(buffer.data(), int(Mode)) : 0;
    }

    void collectVolumes()
    {
        Volumes = { QFile::encodeName(FileName) };
        if (!Facts.Volume)
            return;
        QString name = FileName;
        while (int(Volumes.size()) < kMaxVolumes) {
            name = nextVolumeName(name);
            if (name.isEmpty())
                return;
            if (!QFile::exists(name)) {
                MissingVolume = name;
                return;
            }
            if (volumeMessage(name, RAR_VOL_NOTIFY) == -1)
                return;
            Volumes.push_back(QFile::encodeName(name));
        }
    }

    int open()
    {
        Opened = true;
        if (Facts.EncryptedHeaders) {
            if (Password.isEmpty() && Callback) {
                char buffer[kPasswordBufferSize] = {};
                if (Callback(UCM_NEEDPASSWORD, UserData, intptr_t(buffer), intptr_t(sizeof buffer)) != -1)
                    Password = QByteArray(buffer, qsizetype(strnlen(buffer, sizeof buffer)));
            }
            // libarchive cannot decrypt headers, whatever the password.
            return Password.isEmpty() ? ERAR_MISSING_PASSWORD : ERAR_UNKNOWN;
        }
        collectVolumes();
        Reader = archive_read_new();
        archive_read_support_format_rar(Reader);
        archive_read_support_format_rar5(Reader);
        // libarchive opens by name. Each volume is opened here as a regular file and handed
        // over as the name of that open file, so nothing that took its place is opened.
        const bool byDescriptor = QFileInfo::exists(QStringLiteral("/proc/self/fd"));
        std::vector<QByteArray> opened;
        for (const QByteArray& v : Volumes) {
            const int fd = OpenRegularFile(QFile::decodeName(v));
            if (fd < 0)
                return ERAR_EOPEN;
            VolumeFds.push_back(fd);
            opened.push_back(byDescriptor ? "/proc/self/fd/" + QByteArray::number(fd) : v);
        }
        std::vector<const char*> names;
        for (const QByteArray& v : opened)
            names.push_back(v.constData());
        names.push_back(nullptr);
        if (archive_read_open_filenames(Reader, names.data(), kBlockSize) != ARCHIVE_OK)
            return ERAR_BAD_ARCHIVE;
        return ERAR_SUCCESS;
    }

    // A fatal libarchive error: past the volumes found it is a missing volume.
    int fatal()
    {
        Ended = true;
        if (MissingVolume.isEmpty())
            return ERAR_BAD_DATA;
        volumeMessage(MissingVolume, RAR_VOL_ASK);
        return ERAR_EOPEN;
    }

    int skipData()
    {
        DataPending = false;
        return archive_read_data_skip(Reader) == ARCHIVE_OK ? ERAR_SUCCESS : fatal();
    }
};

SubstituteArchive* cast(RarHandle Handle)
{
    return static_cast<SubstituteArchive*>(Handle);
}

template <size_t N> void copyName(char (&Target)[N], const QByteArray& Name)
{
    const size_t n = std::min(size_t(Name.size()), N - 1);
    memcpy(Target, Name.constData(), n);
    Target[n] = '\0';
}

template <size_t N> void copyName(wchar_t (&Target)[N], const QString& Name)
{
    const QString cut = Name.left(qsizetype(N - 1));
    const qsizetype n = cut.toWCharArray(Target);
    Target[std::min<qsizetype>(n, N - 1)] = L'\0';
}

unsigned dosDateTime(const tm& T)
{
    if (T.tm_year < 80 || T.tm_year > 207)
        return 0;
    return unsigned(T.tm_year - 80) << 25 | unsigned(T.tm_mon + 1) << 21 | unsigned(T.tm_mday) << 16
        | unsigned(T.tm_hour) << 11 | unsigned(T.tm_min) << 5 | unsigned(T.tm_sec / 2);
}

// RAR 5 stores UTC times; RAR 4 stores the creator's wall clock, which libarchive turned into an
// instant with this machine's zone: taking it back gives the stored fields, kept without a zone.
void fillTimes(RARHeaderDataEx& H, archive_entry* E, bool Rar5)
{
    if (!archive_entry_mtime_is_set(E))
        return;
    const time_t instant = archive_entry_mtime(E);
    tm fields {};
    if (Rar5 ? !gmtime_r(&instant, &fields) : !localtime_r(&instant, &fields))
        return;
    H.FileTime = dosDateTime(fields);
    const int64_t wallSeconds = Rar5 ? int64_t(instant) : int64_t(timegm(&fields));
    if (wallSeconds < -kFileTimeUnixOffset)
        return;
    const uint64_t fileTime
        = uint64_t(wallSeconds + kFileTimeUnixOffset) * 10000000 + uint64_t(archive_entry_mtime_nsec(E)) / 100;
    H.MtimeLow = unsigned(fileTime & 0xFFFFFFFF);
    H.MtimeHigh = unsigned(fileTime >> 32);
}

void fillHeader(SubstituteArchive& A, archive_entry* E, RARHeaderDataEx& H)
{
    H = RARHeaderDataEx {};
    const QByteArray arcName = QFile::encodeName(A.FileName);
    copyName(H.ArcName, arcName);
    copyName(H.ArcNameW, A.FileName);
    const char* utf8 = archive_entry_pathname_utf8(E);
    const QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(E));
    copyName(H.FileName, name.toUtf8());
    copyName(H.FileNameW, name);
    const bool directory = archive_entry_filetype(E) == AE_IFDIR;
    if (directory)
        H.Flags |= RHDF_DIRECTORY;
    if (archive_entry_is_encrypted(E))
        H.Flags |= RHDF_ENCRYPTED;
    if (archive_entry_size_is_set(E) && archive_entry_size(E) > 0) {
        const uint64_t size = uint64_t(archive_entry_size(E));
        H.UnpSize = unsigned(size & 0xFFFFFFFF);
        H.UnpSizeHigh = unsigned(size >> 32);
    }
    H.FileAttr = (directory ? kAttrDirectory : 0) | ((archive_entry_mode(E) & 0222) ? 0 : kAttrReadOnly);
    fillTimes(H, E, A.Facts.Rar5);
}

RarHandle openArchive(
    const QString& FileName, unsigned OpenMode, unsigned& OpenResult, unsigned& CmtState, unsigned& CmtSize)
{
    CmtState = 0; // archive comments are not read
    CmtSize = 0;
    if (!QFile::exists(FileName)) {
        OpenResult = ERAR_EOPEN;
        return nullptr;
    }
    auto a = std::make_unique<SubstituteArchive>();
    if (!peekArchive(FileName, a->Facts)) {
        OpenResult = ERAR_BAD_ARCHIVE;
        return nullptr;
    }
    a->FileName = FileName;
    a->OpenMode = OpenMode;
    OpenResult = ERAR_SUCCESS;
    return a.release();
}

RarHandle substituteOpenArchive(RAROpenArchiveData* Data)
{
    if (!Data || !Data->ArcName)
        return nullptr;
    return openArchive(
        QFile::decodeName(Data->ArcName), Data->OpenMode, Data->OpenResult, Data->CmtState, Data->CmtSize);
}

RarHandle substituteOpenArchiveEx(RAROpenArchiveDataEx* Data)
{
    if (!Data || (!Data->ArcName && !Data->ArcNameW))
        return nullptr;
    const QString name = Data->ArcNameW ? QString::fromWCharArray(Data->ArcNameW) : QFile::decodeName(Data->ArcName);
    RarHandle h = openArchive(name, Data->OpenMode, Data->OpenResult, Data->CmtState, Data->CmtSize);
    if (h) {
        cast(h)->Callback = Data->Callback;
        cast(h)->UserData = Data->UserData;
    }
    return h;
}

int substituteCloseArchive(RarHandle Handle)
{
    delete cast(Handle);
    return ERAR_SUCCESS;
}

int substituteReadHeaderEx(RarHandle Handle, RARHeaderDataEx* Header)
{
    SubstituteArchive* a = cast(Handle);
    if (!a || !Header)
        return ERAR_BAD_ARCHIVE;
    if (a->Ended)
        return ERAR_END_ARCHIVE;
    if (!a->Opened) {
        if (const int r = a->open(); r != ERAR_SUCCESS) {
            a->Ended = true;
            return r;
        }
    }
    if (a->DataPending) {
        if (const int r = a->skipData(); r != ERAR_SUCCESS)
            return r;
    }
    archive_entry* entry = nullptr;
    const int r = archive_read_next_header(a->Reader, &entry);
    if (r == ARCHIVE_EOF) {
        a->Ended = true;
        return ERAR_END_ARCHIVE;
    }
    if (r == ARCHIVE_FATAL)
        return a->fatal();
    if (r == ARCHIVE_FAILED || !entry)
        return ERAR_BAD_DATA;
    fillHeader(*a, entry, *Header);
    a->DataPending = true;
    return ERAR_SUCCESS;
}

int substituteReadHeader(RarHandle Handle, RARHeaderData* Header)
{
    if (!Header)
        return ERAR_BAD_ARCHIVE;
    auto wide = std::make_unique<RARHeaderDataEx>();
    const int r = substituteReadHeaderEx(Handle, wide.get());
    if (r != ERAR_SUCCESS)
        return r;
    char* cmtBuf = Header->CmtBuf;
    const unsigned cmtBufSize = Header->CmtBufSize;
    *Header = RARHeaderData {};
    Header->CmtBuf = cmtBuf;
    Header->CmtBufSize = cmtBufSize;
    copyName(Header->ArcName, QByteArray(wide->ArcName));
    copyName(Header->FileName, QByteArray(wide->FileName));
    Header->Flags = wide->Flags;
    Header->PackSize = wide->PackSize;
    Header->UnpSize = wide->UnpSize;
    Header->HostOS = wide->HostOS;
    Header->FileCRC = wide->FileCRC;
    Header->FileTime = wide->FileTime;
    Header->UnpVer = wide->UnpVer;
    Header->Method = wide->Method;
    Header->FileAttr = wide->FileAttr;
    return ERAR_SUCCESS;
}

int substituteProcessFile(RarHandle Handle, int Operation, char*, char*)
{
    SubstituteArchive* a = cast(Handle);
    if (!a)
        return ERAR_BAD_ARCHIVE;
    if (a->OpenMode != RAR_OM_LIST && Operation != RAR_SKIP)
        return ERAR_UNKNOWN;
    if (!a->DataPending)
        return a->Ended ? ERAR_END_ARCHIVE : ERAR_SUCCESS;
    return a->skipData();
}

void substituteSetCallback(RarHandle Handle, UNRARCALLBACK Callback, intptr_t UserData)
{
    if (SubstituteArchive* a = cast(Handle)) {
        a->Callback = Callback;
        a->UserData = UserData;
    }
}

void substituteSetChangeVolProc(RarHandle Handle, CHANGEVOLPROC Proc)
{
    if (SubstituteArchive* a = cast(Handle))
        a->ChangeVolProc = Proc;
}

void substituteSetProcessDataProc(RarHandle, PROCESSDATAPROC)
{
    // Listing hands out no data.
}

void substituteSetPassword(RarHandle Handle, char* Password)
{
    if (SubstituteArchive* a = cast(Handle))
        a->Password = Password ? QByteArray(Password) : QByteArray();
}

int substituteGetDllVersion()
{
    return kUnrarSubstituteVersion;
}

} // namespace

const TUnrarApi& UnrarSubstitute()
{
    static const TUnrarApi api = [] {
        TUnrarApi t;
        t.RAROpenArchive = substituteOpenArchive;
        t.RAROpenArchiveEx = substituteOpenArchiveEx;
        t.RARCloseArchive = substituteCloseArchive;
        t.RARReadHeader = substituteReadHeader;
        t.RARReadHeaderEx = substituteReadHeaderEx;
        t.RARProcessFile = substituteProcessFile;
        t.RARSetCallback = substituteSetCallback;
        t.RARSetChangeVolProc = substituteSetChangeVolProc;
        t.RARSetProcessDataProc = substituteSetProcessDataProc;
        t.RARSetPassword = substituteSetPassword;
        t.RARGetDllVersion = substituteGetDllVersion;
        return t;
    }();
    return api;
}

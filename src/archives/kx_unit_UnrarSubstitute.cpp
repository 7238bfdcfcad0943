// kx_unit_UnrarSubstitute.cpp: UnRAR-style listing on the program's own header walker
#include "archives/kx_unit_UnrarSubstitute.h"
#include "archives/kx_unit_RarHeaders.h"
#include "platform/kx_unit_RegularFile.h"
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Serves the UnRAR calls from a heap object whose address is the handle. Opening hands the first
// volume to the walker. Each header read first checks that the previous member's data is complete,
// then takes the next header, moving to the following volume when one ends. The narrow header call
// runs through the extended one, and processing a file only settles the pending data. After the
// end or an error, further header reads answer ERAR_END_ARCHIVE.
constexpr int kMaxVolumes = 10000;
// Passed to the password callback as the room it may fill.
constexpr size_t kPasswordBufferSize = 128;

// name.part1.rar -> name.part2.rar (digits keep their width); name.rar -> name.r00 -> name.r01
// ... name.r99 -> name.s00.
QString nextVolumeName(const QString& Name)
{
    static const QRegularExpression partStyle(
        QStringLiteral("^(.*\\.part)(\\d+)(\\.rar)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = partStyle.match(Name);
    if (m.hasMatch()) {
        // rightJustified pads but does not cut, so part09 becomes part10 and part9 becomes part10
        // as well.
        const QString digits = m.captured(2);
        return m.captured(1) + QString::number(digits.toULongLong() + 1).rightJustified(digits.size(), u'0')
            + m.captured(3);
    }
    // The older scheme needs a dot and exactly three characters after it; otherwise the empty
    // result tells nextVolume that no name can be derived.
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
    // The number is padded to two digits: r08 gives r09, and r09 gives r10.
    if (n < 99)
        return stem + ext[0] + QString::number(n + 1).rightJustified(2, u'0');
    // After 99 the letter advances, so r99 gives s00, and z99 has no successor.
    return ext[0].toLower() == u'z' ? QString() : stem + QChar(ext[0].unicode() + 1) + QStringLiteral("00");
}

// State of one open listing, owned by the caller through its handle until RARCloseArchive. Ended
// is final: nothing sets it back. DataPending is true only between delivering a header and
// checking its data, so that check runs once for a member, whether RARProcessFile or the next
// header read gets there first.
struct SubstituteArchive
{
    QString FileName; // the volume the listing started with
    QByteArray EncodedName; // FileName as the file system names it
    QString VolumeName; // the volume being read
    QFile File;
    TRarHeaderWalker Walker;
    unsigned OpenMode = RAR_OM_LIST;
    UNRARCALLBACK Callback = nullptr;
    intptr_t UserData = 0;
    CHANGEVOLPROC ChangeVolProc = nullptr;
    QByteArray Password;
    int Volumes = 1;
    bool Started = false;
    bool Ended = false;
    bool DataPending = false; // a header was delivered and its data is not passed over yet

    // The library's answer to a volume message: -1 stops. The answer may name another file.
    int volumeMessage(QString& Name, intptr_t Mode)
    {
        // The callback may write another name over this one, so the buffer has at least 1024
        // bytes, or the name's length plus a terminator when that is more.
        QByteArray buffer = QFile::encodeName(Name);
        buffer.resize(std::max<qsizetype>(buffer.size() + 1, 1024), '\0');
        int answer = 0;
        // The general callback goes before the volume procedure. With neither set, the answer is 0
        // and the name stays as it was.
        if (Callback)
            answer = Callback(UCM_CHANGEVOLUME, UserData, intptr_t(buffer.data()), Mode);
        else if (ChangeVolProc)
            answer = ChangeVolProc(buffer.data(), int(Mode));
        // strnlen stops at the buffer's end should the answer leave no terminating zero.
        Name = QFile::decodeName(
            QByteArray(buffer.constData(), qsizetype(strnlen(buffer.constData(), size_t(buffer.size())))));
        return answer;
    }

    // Unbuffered: the walk reads one header and seeks over the data, so a read-ahead buffer
    // would only read data that is passed over.
    bool openVolume(const QString& Name)
    {
        // The same QFile serves each volume in turn, and QFile does not open while it is still
        // open. Closing also gives back the previous descriptor.
        File.close();
        const int fd = OpenRegularFile(Name);
        if (fd < 0)
            return false;
        // QFile owns the descriptor only once open succeeds, so the failure path closes it by
        // hand.
        if (!File.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return false;
        }
        return Walker.Open(File) == TRarHeaderWalker::TOpen::Opened;
    }

    // The next volume of the set, announced to the callback; a missing one is asked for.
    int nextVolume()
    {
        QString name = nextVolumeName(VolumeName);
        // Volumes starts at 1 for the first file, so the 10000th volume is still read and the next
        // is refused. The limit ends a walk in which the callback keeps naming files that announce
        // a further volume.
        if (name.isEmpty() || ++Volumes > kMaxVolumes)
            return ERAR_EOPEN;
        // After RAR_VOL_ASK the file is looked up again, because an answer other than -1 does not
        // prove that the volume is there now.
        if (!QFile::exists(name)) {
            if (volumeMessage(name, RAR_VOL_ASK) == -1 || name.isEmpty() || !QFile::exists(name))
                return ERAR_EOPEN;
        } else if (volumeMessage(name, RAR_VOL_NOTIFY) == -1) {
            return ERAR_EOPEN;
        }
        // The name may have been replaced by the callback, and the volume after this one is
        // derived from the replacement.
        VolumeName = name;
        return openVolume(name) ? ERAR_SUCCESS : ERAR_BAD_ARCHIVE;
    }

    int askPassword()
    {
        // A password set beforehand suppresses the question. Either way the result is an error:
        // ERAR_MISSING_PASSWORD without a password, ERAR_UNKNOWN with one.
        if (Password.isEmpty() && Callback) {
            char buffer[kPasswordBufferSize] = {};
            if (Callback(UCM_NEEDPASSWORD, UserData, intptr_t(buffer), intptr_t(sizeof buffer)) != -1)
                Password = QByteArray(buffer, qsizetype(strnlen(buffer, sizeof buffer)));
        }
        // Encrypted headers are not decrypted here, whatever the password.
        return Password.isEmpty() ? ERAR_MISSING_PASSWORD : ERAR_UNKNOWN;
    }

    int readHeader(TRarFileHeader& Header)
    {
        if (Ended)
            return ERAR_END_ARCHIVE;
        // Encrypted headers are reported at the first header read and not at opening, which leaves
        // the caller time to set a callback or password in between.
        if (!Started) {
            Started = true;
            if (Walker.EncryptedHeaders) {
                Ended = true;
                return askPassword();
            }
        }
        // Reached when the caller reads on without RARProcessFile; a member cut short by the end
        // of the file is then reported here instead.
        if (DataPending) {
            DataPending = false;
            if (!Walker.DataComplete()) {
                Ended = true;
                return ERAR_BAD_DATA;
            }
        }
        for (;;) {
            const int r = Walker.Next(Header);
            // A continued member is skipped only from the second volume on. When the listing
            // starts in a middle volume, Volumes is still 1 and the leading part is delivered,
            // since no earlier header has named that member.
            if (r == ERAR_SUCCESS) {
                // The rest of a member begun in an earlier volume of this listing.
                if (Header.SplitBefore && Volumes > 1)
                    continue;
                DataPending = true;
                return r;
            }
            // The end of one volume is not the end of the set. Once nextVolume has opened the next
            // file, the loop asks the walker again, so the caller sees one continuous listing.
            if (r == ERAR_END_ARCHIVE && Walker.Volume && Walker.NextVolumeFollows()) {
                if (const int v = nextVolume(); v != ERAR_SUCCESS) {
                    Ended = true;
                    return v;
                }
                continue;
            }
            Ended = true;
            return r;
        }
    }

    // Listing only passes over the data; data cut short by the end of the file is damage.
    int skipData()
    {
        // With no header waiting, a repeated call does nothing and answers by state: success while
        // the listing goes on, ERAR_END_ARCHIVE after it ended.
        if (!DataPending)
            return Ended ? ERAR_END_ARCHIVE : ERAR_SUCCESS;
        DataPending = false;
        if (Walker.DataComplete())
            return ERAR_SUCCESS;
        Ended = true;
        return ERAR_BAD_DATA;
    }
};

SubstituteArchive* cast(RarHandle Handle)
{
    return static_cast<SubstituteArchive*>(Handle);
}

template <size_t N> void copyName(char (&Target)[N], const QByteArray& Name)
{
    // A longer name is cut to leave room for the zero: a 260-byte field takes at most 259 bytes of
    // name.
    const size_t n = std::min(size_t(Name.size()), N - 1);
    memcpy(Target, Name.constData(), n);
    Target[n] = '\0';
}

template <size_t N> void copyName(wchar_t (&Target)[N], const QString& Name)
{
    const QString cut = Name.left(qsizetype(N - 1));
    // toWCharArray writes no terminator and returns the length written. That can be less than the
    // QString's length, as a surrogate pair becomes one wchar_t where wchar_t has 32 bits.
    const qsizetype n = cut.toWCharArray(Target);
    Target[std::min<qsizetype>(n, N - 1)] = L'\0';
}

// Field by field: the structure is large, and its buffers (comment, link target) are the caller's.
void fillHeader(const SubstituteArchive& A, const TRarFileHeader& F, RARHeaderDataEx& H)
{
    copyName(H.ArcName, A.EncodedName);
    copyName(H.ArcNameW, A.FileName);
    copyName(H.FileName, F.Name8);
    copyName(H.FileNameW, F.Name);
    const auto flag = [](bool Set, unsigned Bit) { return Set ? Bit : 0u; };
    H.Flags = flag(F.SplitBefore, RHDF_SPLITBEFORE) | flag(F.SplitAfter, RHDF_SPLITAFTER)
        | flag(F.Encrypted, RHDF_ENCRYPTED) | flag(F.Solid, RHDF_SOLID) | flag(F.Directory, RHDF_DIRECTORY);
    // Sizes are split into 32-bit halves: 5 GiB is 0x140000000, stored as high 1 and low
    // 0x40000000.
    H.PackSize = unsigned(F.PackedSize & 0xFFFFFFFF);
    H.PackSizeHigh = unsigned(F.PackedSize >> 32);
    H.UnpSize = unsigned(F.UnpackedSize & 0xFFFFFFFF);
    H.UnpSizeHigh = unsigned(F.UnpackedSize >> 32);
    H.HostOS = F.HostOS;
    H.FileCRC = F.FileCRC;
    // Callers must look at HashType before they compare FileCRC, which is filled in either way.
    H.HashType = F.CRCStored ? RAR_HASH_CRC32 : RAR_HASH_NONE;
    H.FileTime = F.DosTime;
    H.UnpVer = F.UnpVer;
    H.Method = F.Method;
    H.FileAttr = F.Attributes;
    H.MtimeLow = unsigned(F.FileTime & 0xFFFFFFFF);
    H.MtimeHigh = unsigned(F.FileTime >> 32);
    H.CmtSize = 0;
    H.CmtState = 0;
    H.DictSize = 0;
    memset(H.Hash, 0, sizeof H.Hash);
    H.RedirType = 0;
    H.DirTarget = 0;
    H.CtimeLow = H.CtimeHigh = H.AtimeLow = H.AtimeHigh = 0;
}

RarHandle openArchive(
    const QString& FileName, unsigned OpenMode, unsigned& OpenResult, unsigned& CmtState, unsigned& CmtSize)
{
    // Set before the first failure return, so these fields are defined whatever the result.
    CmtState = 0; // archive comments are not read
    CmtSize = 0;
    if (!QFile::exists(FileName)) {
        OpenResult = ERAR_EOPEN;
        return nullptr;
    }
    // The unique_ptr frees the archive when the volume cannot be opened; only a successful open
    // hands ownership to the caller as a handle.
    auto a = std::make_unique<SubstituteArchive>();
    if (!a->openVolume(FileName)) {
        OpenResult = ERAR_BAD_ARCHIVE;
        return nullptr;
    }
    a->FileName = FileName;
    a->EncodedName = QFile::encodeName(FileName);
    a->VolumeName = FileName;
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
    // The wide name wins when both are given.
    const QString name = Data->ArcNameW ? QString::fromWCharArray(Data->ArcNameW) : QFile::decodeName(Data->ArcName);
    RarHandle h = openArchive(name, Data->OpenMode, Data->OpenResult, Data->CmtState, Data->CmtSize);
    if (h) {
        // Opening sends no callback message, so setting these afterwards loses nothing.
        cast(h)->Callback = Data->Callback;
        cast(h)->UserData = Data->UserData;
    }
    return h;
}

int substituteCloseArchive(RarHandle Handle)
{
    // Deleting the archive also closes the volume it has open; a null handle is harmless.
    delete cast(Handle);
    return ERAR_SUCCESS;
}

int substituteReadHeaderEx(RarHandle Handle, RARHeaderDataEx* Header)
{
    SubstituteArchive* a = cast(Handle);
    if (!a || !Header)
        return ERAR_BAD_ARCHIVE;
    TRarFileHeader file;
    const int r = a->readHeader(file);
    if (r == ERAR_SUCCESS)
        fillHeader(*a, file, *Header);
    return r;
}

int substituteReadHeader(RarHandle Handle, RARHeaderData* Header)
{
    if (!Header)
        return ERAR_BAD_ARCHIVE;
    // Allocated on the heap because the extended structure takes many kilobytes.
    auto wide = std::make_unique<RARHeaderDataEx>();
    const int r = substituteReadHeaderEx(Handle, wide.get());
    if (r != ERAR_SUCCESS)
        return r;
    // The comment buffer belongs to the caller, so its pointer and size are kept across the
    // clearing of the structure.
    char* cmtBuf = Header->CmtBuf;
    const unsigned cmtBufSize = Header->CmtBufSize;
    *Header = RARHeaderData {};
    Header->CmtBuf = cmtBuf;
    Header->CmtBufSize = cmtBufSize;
    copyName(Header->ArcName, QByteArray(wide->ArcName));
    copyName(Header->FileName, QByteArray(wide->FileName));
    Header->Flags = wide->Flags;
    // This structure has no high halves, so only the low 32 bits of each size arrive: a 5 GiB
    // member shows as 0x40000000.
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
    // In list mode any operation just passes over the data; in extract mode only RAR_SKIP is
    // accepted.
    if (a->OpenMode != RAR_OM_LIST && Operation != RAR_SKIP)
        return ERAR_UNKNOWN;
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
    // The bytes are copied, so the caller may wipe its buffer afterwards. Null clears the
    // password.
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
    // Built once, on first use. Every entry is filled, so Loaded() holds for this table.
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

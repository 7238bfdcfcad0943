// kx_comp_archRAR.cpp: the RAR listing loop, the library callback and the error events
#include "archives/kx_comp_archRAR.h"
#include "archives/kx_unit_ArchiveTime.h"
#include "archives/kx_unit_UnrarBinding.h"
#include "lang/kx_unit_Texts.h"
#include "platform/kx_unit_Ask.h"
#include "platform/kx_unit_Text8.h"
#include <QFile>
#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Bytes offered to the library for the archive comment. A longer comment comes back as
// ERAR_SMALL_BUF, which commentErrorKey turns into a message.
constexpr int kCommentBufferSize = 64 * 1024;
// A library that keeps failing on the same header must not hold the scan: a second failure
// in a row ends the listing.
constexpr int kMaxHeaderFailuresInARow = 2;
// In QString characters, not bytes; it cuts what is typed at both the password and the volume
// prompt.
constexpr int kPromptMaxLength = 120;

// The one listing in progress, reached by the library's callback.
TRAR* s_listing = nullptr;

// Gives the text key for a result of reading or processing a member. Null means there is nothing
// to report, which covers success; list tests for null before calling error.
const char* processingErrorKey(int Result)
{
    switch (Result) {
    case ERAR_BAD_DATA:
        return "txtRarMSG5";
    case ERAR_BAD_ARCHIVE:
        return "txtRarMSG6";
    case ERAR_UNKNOWN_FORMAT:
        return "txtRarMSG7";
    case ERAR_EOPEN:
        return "txtRarMSG8";
    case ERAR_ECREATE:
        return "txtRarMSG9";
    case ERAR_ECLOSE:
        return "txtRarMSG10";
    case ERAR_EREAD:
        return "txtRarMSG11";
    case ERAR_EWRITE:
        return "txtRarMSG12";
    default:
        return nullptr;
    }
}

// Separate from processingErrorKey because CmtState also has values that are no errors, such as no
// comment or comment read; these fall to null.
const char* commentErrorKey(unsigned State)
{
    switch (State) {
    case ERAR_NO_MEMORY:
        return "txtRarMSG14";
    case ERAR_BAD_DATA:
        return "txtRarMSG5";
    case ERAR_UNKNOWN_FORMAT:
        return "txtRarMSG7";
    case ERAR_SMALL_BUF:
        return "txtRarMSG16";
    default:
        return nullptr;
    }
}

// A code outside the table keeps Previous, the name left in m_info by an earlier member: 3 gives
// "Unix", while 9 changes nothing.
QString hostName(unsigned Code, const QString& Previous)
{
    static const char* const names[] = { "DOS", "IBM OS/2", "Windows", "Unix" };
    return Code < std::size(names) ? QString::fromLatin1(names[Code]) : Previous;
}

// The library counts methods from 0x30, so 0x33 is index 3, "normal". Codes below 0x30 or from
// 0x36 up keep the previous name.
QString methodName(unsigned Code, const QString& Previous)
{
    static const char* const names[] = { "store", "fastest", "fast", "normal", "good", "best" };
    return Code >= 0x30 && Code < 0x30 + std::size(names) ? QString::fromLatin1(names[Code - 0x30]) : Previous;
}

// Cuts Text to fit and always ends it with a zero: a Size of 10 takes at most 9 bytes. A null
// buffer or a size of 0 or less is left untouched.
void copyToBuffer(const QByteArray& Text, char* Buffer, intptr_t Size)
{
    if (!Buffer || Size <= 0)
        return;
    const size_t n = std::min(size_t(Text.size()), size_t(Size) - 1);
    memcpy(Buffer, Text.constData(), n);
    Buffer[n] = '\0';
}

} // namespace

// Acquires the shared binding, which the destructor gives back because m_ownsBinding is set. If
// the library did not load, the object still exists and Execute reports it.
TRAR::TRAR()
    : m_api(AcquireUnrarLibrary())
    , m_ownsBinding(true)
{
    if (Loaded())
        DllVersion = m_api.RARGetDllVersion();
}

// Works on functions supplied by the caller. m_ownsBinding is not set here, so the destructor
// releases nothing.
TRAR::TRAR(const TUnrarApi& Api)
    : m_api(Api)
{
    if (Loaded())
        DllVersion = m_api.RARGetDllVersion();
}

// Clears s_listing only if it points here, so destroying an idle object does not disturb another
// one's listing.
TRAR::~TRAR()
{
    if (s_listing == this)
        s_listing = nullptr;
    if (m_ownsBinding)
        ReleaseUnrarLibrary();
}

void TRAR::error(const char* Key, int32_t Code)
{
    if (OnError)
        OnError(*this, QString::fromLatin1(Key), Code);
}

// Lists FileName from start to end in one call: members go to OnFileProcessing and problems to
// OnError, but an archive that cannot be opened is thrown as ERarOpenError. StopProcessing is
// reset first, so it has an effect only when set during the run.
void TRAR::Execute()
{
    StopProcessing = false;
    if (!Loaded()) {
        error("txtRarMSG4", 0);
        return;
    }
    // The callback is static and is registered with user data 0, so this pointer is its only way
    // to the object. Hence only one listing may run at a time.
    s_listing = this;
    // A guard rather than a plain assignment at the end, so the pointer is also cleared when the
    // open throws. Being declared before the close guard, it acts after it, and the callback can
    // still find the object while the archive closes.
    struct EndListing
    {
        ~EndListing() { s_listing = nullptr; }
    } endListing;

    QByteArray name = QFile::encodeName(FileName);
    m_comment.fill('\0', kCommentBufferSize);
    RAROpenArchiveData open {};
    open.ArcName = name.data();
    open.OpenMode = RAR_OM_LIST;
    open.CmtBuf = m_comment.data();
    open.CmtBufSize = kCommentBufferSize;
    RarHandle handle = m_api.RAROpenArchive(&open);
    // Thrown before the close guard exists, as there is no handle to close.
    if (!handle)
        throw ERarOpenError(open.OpenResult);
    // A comment that cannot be read is reported, but the listing goes on.
    if (const char* key = commentErrorKey(open.CmtState))
        error(key, int32_t(open.CmtState));

    // Closes the handle however list ends, also when a handler throws out of it.
    struct CloseArchive
    {
        TRAR& Rar;
        RarHandle Handle;
        ~CloseArchive()
        {
            if (Rar.m_api.RARCloseArchive(Handle) == ERAR_ECLOSE)
                Rar.error("txtRarMSG1", ERAR_ECLOSE);
        }
    } close { *this, handle };
    // Set before the first header is read, because encrypted headers can already ask for a
    // password.
    m_api.RARSetCallback(handle, &TRAR::callback, 0);
    QByteArray password = Password.toUtf8();
    // With an empty Password nothing is set, so the library asks through the callback when it
    // needs one.
    if (!password.isEmpty())
        m_api.RARSetPassword(handle, password.data());
    list(handle);
}

// Each round reads a header, reports it and then has the library move past the member. The two
// library calls must alternate: RARProcessFile is what takes the archive to the next header.
void TRAR::list(RarHandle Handle)
{
    int failuresInARow = 0;
    for (;;) {
        const int r = readHeader(Handle);
        if (r == ERAR_END_ARCHIVE)
            return;
        if (r == ERAR_SUCCESS) {
            // Only failures in a row count. Failure, success, failure goes on; two failures
            // without a success between them end the loop.
            failuresInARow = 0;
            if (OnFileProcessing)
                OnFileProcessing(*this, m_info, r);
        } else if (r == ERAR_BAD_DATA) {
            // Caught ahead of processingErrorKey, which would give a damaged header the same text
            // as damaged member data.
            error("txtRarMSG17", r);
        } else if (const char* key = processingErrorKey(r)) {
            // A header that could not be read is no member: report it instead.
            error(key, r);
        }
        // The handlers just called may have set StopProcessing; leaving here spares the processing
        // of a member nobody wants.
        if (StopProcessing)
            return;
        if (r == ERAR_SUCCESS) {
            // The archive was opened with RAR_OM_LIST, where RAR_TEST only skips to the next
            // member and unpacks nothing.
            const int p = m_api.RARProcessFile(Handle, RAR_TEST, nullptr, nullptr);
            if (const char* key = processingErrorKey(p))
                error(key, p);
            // Unlike a bad header, a failure here ends the listing at once, since the position of
            // the next header is no longer known.
            if (p != ERAR_SUCCESS)
                return;
        } else if (++failuresInARow >= kMaxHeaderFailuresInARow) {
            return;
        }
        if (StopProcessing)
            return;
    }
}

// Returns the library's result code and refreshes m_info only on success, so after a failure
// m_info still describes the previous member.
int TRAR::readHeader(RarHandle Handle)
{
    // The extended header carries 64-bit sizes, wide names and precise times.
    if (m_api.RARReadHeaderEx) {
        // Allocated at the first header and reused for later ones.
        if (!m_headerEx)
            m_headerEx = std::make_unique<RARHeaderDataEx>();
        // Every library version writes the names and the fields up to CmtState; the later ones an
        // older library leaves alone are cleared. The whole structure is 17 KB: clearing it per
        // member would cost more than reading the member's header.
        RARHeaderDataEx& h = *m_headerEx;
        h.CmtBuf = nullptr;
        h.CmtBufSize = 0;
        h.RedirName = nullptr;
        h.RedirNameSize = 0;
        // Two ranges are cleared, each up to but not including its end field: DictSize to
        // RedirName, and DirTarget to Reserved. RedirName and its size lie between them and were
        // set above.
        memset(&h.DictSize, 0, offsetof(RARHeaderDataEx, RedirName) - offsetof(RARHeaderDataEx, DictSize));
        memset(&h.DirTarget, 0, offsetof(RARHeaderDataEx, Reserved) - offsetof(RARHeaderDataEx, DirTarget));
        // One terminator per name is enough: fillHeaderInfo looks at the first wide character to
        // decide which form the library filled.
        h.ArcNameW[0] = h.FileNameW[0] = L'\0';
        h.ArcName[0] = h.FileName[0] = '\0';
        const int r = m_api.RARReadHeaderEx(Handle, m_headerEx.get());
        if (r == ERAR_SUCCESS)
            fillHeaderInfo(true);
        return r;
    }
    if (!m_header)
        m_header = std::make_unique<RARHeaderData>();
    *m_header = RARHeaderData {};
    const int r = m_api.RARReadHeader(Handle, m_header.get());
    if (r == ERAR_SUCCESS)
        fillHeaderInfo(false);
    return r;
}

void TRAR::fillHeaderInfo(bool Wide)
{
    unsigned flags, hostOS, crc, fileTime, unpVer, method, attr;
    uint64_t packed, unpacked, mtime = 0;
    bool crcStored = false;
    if (Wide) {
        const RARHeaderDataEx& h = *m_headerEx;
        // Wide names win; the 8-bit ones are what an older library fills.
        m_info.ArchiveName = h.ArcNameW[0] ? QString::fromWCharArray(h.ArcNameW, qsizetype(wcsnlen(h.ArcNameW, 1024)))
                                           : DecodeText8(QByteArrayView(h.ArcName, qstrnlen(h.ArcName, 1024)));
        m_info.MemberName = h.FileNameW[0] ? QString::fromWCharArray(h.FileNameW, qsizetype(wcsnlen(h.FileNameW, 1024)))
                                           : DecodeText8(QByteArrayView(h.FileName, qstrnlen(h.FileName, 1024)));
        flags = h.Flags;
        // Widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1 and low
        // 5 give 4,294,967,301.
        packed = uint64_t(h.PackSizeHigh) << 32 | h.PackSize;
        unpacked = uint64_t(h.UnpSizeHigh) << 32 | h.UnpSize;
        hostOS = h.HostOS;
        crc = h.FileCRC;
        fileTime = h.FileTime;
        unpVer = h.UnpVer;
        method = h.Method;
        attr = h.FileAttr;
        mtime = uint64_t(h.MtimeHigh) << 32 | h.MtimeLow;
        crcStored = h.HashType == RAR_HASH_CRC32;
    } else {
        const RARHeaderData& h = *m_header;
        m_info.ArchiveName = DecodeText8(QByteArrayView(h.ArcName, qstrnlen(h.ArcName, sizeof h.ArcName)));
        m_info.MemberName = DecodeText8(QByteArrayView(h.FileName, qstrnlen(h.FileName, sizeof h.FileName)));
        flags = h.Flags;
        // The old header has only the low 32 bits of a size, so larger members appear here modulo
        // 4 GiB.
        packed = h.PackSize;
        unpacked = h.UnpSize;
        hostOS = h.HostOS;
        crc = h.FileCRC;
        fileTime = h.FileTime;
        unpVer = h.UnpVer;
        method = h.Method;
        attr = h.FileAttr;
    }
    m_info.ContinuedFromPrevious = flags & RHDF_SPLITBEFORE;
    m_info.ContinuedOnNext = flags & RHDF_SPLITAFTER;
    m_info.Encrypted = flags & RHDF_ENCRYPTED;
    m_info.PackedSize = packed;
    m_info.UnpackedSize = unpacked;
    m_info.HostOS = hostName(hostOS, m_info.HostOS);
    // Upper-case hexadecimal without leading zeros: 0x00AB becomes "AB". FileCRC keeps the number
    // itself for comparisons.
    m_info.CRC = QString::number(crc, 16).toUpper();
    m_info.FileCRC = crc;
    m_info.CRCStored = crcStored;
    // The precise time wins; 0 means the library gave none, and the DOS time, with its steps of
    // two seconds, is used.
    m_info.MemberTime = mtime ? WinFileTimeToDateTime(mtime) : DosDateTimeToDateTime(fileTime);
    // The version is stored as ten times major plus minor: 29 becomes 2 and 9.
    m_info.VersionMajor = int32_t(unpVer / 10);
    m_info.VersionMinor = int32_t(unpVer % 10);
    m_info.MethodName = methodName(method, m_info.MethodName);
    // The masks are the Windows file attribute bits: an attr of 0x21 sets Archive and ReadOnly and
    // clears the others.
    m_info.Archive = attr & 0x20;
    m_info.Compressed = attr & 0x800;
    m_info.Directory = attr & 0x10;
    m_info.Hidden = attr & 0x02;
    m_info.Normal = attr & 0x80;
    m_info.Offline = attr & 0x1000;
    m_info.ReadOnly = attr & 0x01;
    m_info.SystemFile = attr & 0x04;
    m_info.Temporary = attr & 0x100;
}

// Called by the library in the middle of its own functions. -1 makes it abandon the operation and
// 0 lets it go on, which is also the answer to messages not handled here.
int TRAR::callback(unsigned Msg, intptr_t, intptr_t P1, intptr_t P2)
{
    TRAR* self = s_listing;
    if (!self)
        return -1;
    int answer = 0;
    switch (Msg) {
    case UCM_PROCESSDATA:
        answer = self->StopProcessing ? -1 : 0;
        break;
    case UCM_NEEDPASSWORD:
        answer = self->answerPassword(reinterpret_cast<char*>(P1), P2);
        break;
    case UCM_CHANGEVOLUME:
        answer = self->answerVolume(reinterpret_cast<char*>(P1), P2);
        break;
    default:
        break;
    }
    // Tested again because a handler may have set StopProcessing while answering; the stop then
    // overrides its answer.
    return self->StopProcessing ? -1 : answer;
}

// OnPassword comes first, then the prompt; with neither, an error is reported and Password goes
// out as it stands. The handler works on a copy, so Password itself does not change through it.
int TRAR::answerPassword(char* Buffer, intptr_t Size)
{
    QString password = Password;
    if (OnPassword) {
        OnPassword(*this, password);
    } else if (PromptForPass) {
        // The prompt hands back what was typed, whichever button closed it.
        Asker().Input(GetText(QStringLiteral("txtRarPASSDLGCAPTION")), QString(), password);
        password.truncate(kPromptMaxLength);
    } else {
        error("txtRarMSG2", 0);
    }
    // Size counts bytes of UTF-8, so a password with non-ASCII letters fills the buffer sooner
    // than its length suggests.
    copyToBuffer(password.toUtf8(), Buffer, Size);
    return 0;
}

// Asked for a volume that is not there, the answer is "stop" unless someone names an existing
// one: a library that is told to go on would only ask again.
int TRAR::answerVolume(char* Name, intptr_t Mode)
{
    // The library only announces a volume it has already found, so there is nothing to ask.
    if (Mode == RAR_VOL_NOTIFY)
        return 0;
    if (!Name || !Name[0])
        return -1;
    QString volume = QFile::decodeName(Name);
    if (OnVolChange) {
        OnVolChange(*this, volume, int32_t(Mode));
    } else if (PromptForVolumn) {
        // The prompt starts from the archive's own name. Cancelling it, or leaving that name as it
        // is, names no other volume and stops the listing.
        QString edited = FileName;
        if (!Asker().Input(GetText(QStringLiteral("txtRarVOLDLGCAPTION")), QString(), edited))
            return -1;
        edited.truncate(kPromptMaxLength);
        if (edited == FileName)
            return -1;
        volume = edited;
    }
    const QByteArray encoded = QFile::encodeName(volume);
    // Written back only when the name changed, since the library takes the volume to open from
    // this same buffer.
    if (encoded != Name) {
        // The library's buffer holds at least the name it proposed.
        copyToBuffer(encoded, Name, intptr_t(std::max(strlen(Name) + 1, size_t(1024))));
    }
    // Applies to names from a handler too: one that leaves the proposed, absent volume unchanged
    // gets -1, so the library does not ask in a loop.
    return QFile::exists(volume) ? 0 : -1;
}

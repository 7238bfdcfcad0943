// kx_unit_UnrarApi.h: the C interface of the UnRAR library: structures, codes and entry points
#pragma once
#include <cstdint>

// Result codes.
enum : int {
    ERAR_SUCCESS = 0,
    ERAR_END_ARCHIVE = 10,
    ERAR_NO_MEMORY = 11,
    ERAR_BAD_DATA = 12,
    ERAR_BAD_ARCHIVE = 13,
    ERAR_UNKNOWN_FORMAT = 14,
    ERAR_EOPEN = 15,
    ERAR_ECREATE = 16,
    ERAR_ECLOSE = 17,
    ERAR_EREAD = 18,
    ERAR_EWRITE = 19,
    ERAR_SMALL_BUF = 20,
    ERAR_UNKNOWN = 21,
    ERAR_MISSING_PASSWORD = 22,
    ERAR_BAD_PASSWORD = 24,
};

// Open modes, operations of RARProcessFile, callback messages and volume modes.
enum : unsigned { RAR_OM_LIST = 0, RAR_OM_EXTRACT = 1 };
enum : int { RAR_SKIP = 0, RAR_TEST = 1, RAR_EXTRACT = 2 };
enum : unsigned { UCM_CHANGEVOLUME = 0, UCM_PROCESSDATA = 1, UCM_NEEDPASSWORD = 2 };
enum : intptr_t { RAR_VOL_ASK = 0, RAR_VOL_NOTIFY = 1 };

// HashType of the extended header.
enum : unsigned { RAR_HASH_NONE = 0, RAR_HASH_CRC32 = 1, RAR_HASH_BLAKE2 = 2 };

// Header flags.
enum : unsigned {
    RHDF_SPLITBEFORE = 0x01,
    RHDF_SPLITAFTER = 0x02,
    RHDF_ENCRYPTED = 0x04,
    RHDF_SOLID = 0x10,
    RHDF_DIRECTORY = 0x20,
};

using RarHandle = void*;
using UNRARCALLBACK = int (*)(unsigned Msg, intptr_t UserData, intptr_t P1, intptr_t P2);
using CHANGEVOLPROC = int (*)(char* ArcName, int Mode);
using PROCESSDATAPROC = int (*)(unsigned char* Addr, int Size);

struct RAROpenArchiveData
{
    char* ArcName;
    unsigned OpenMode;
    unsigned OpenResult;
    char* CmtBuf;
    unsigned CmtBufSize;
    unsigned CmtSize;
    unsigned CmtState;
};

struct RAROpenArchiveDataEx
{
    char* ArcName;
    wchar_t* ArcNameW;
    unsigned OpenMode;
    unsigned OpenResult;
    char* CmtBuf;
    unsigned CmtBufSize;
    unsigned CmtSize;
    unsigned CmtState;
    unsigned Flags;
    UNRARCALLBACK Callback;
    intptr_t UserData;
    unsigned Reserved[64]; // later library versions append fields here; kept zero
};

// The header variant with fixed 260-character names.
struct RARHeaderData
{
    char ArcName[260];
    char FileName[260];
    unsigned Flags;
    unsigned PackSize;
    unsigned UnpSize;
    unsigned HostOS;
    unsigned FileCRC;
    unsigned FileTime; // MS-DOS date (high half) and time (low half)
    unsigned UnpVer;
    unsigned Method;
    unsigned FileAttr;
    char* CmtBuf;
    unsigned CmtBufSize;
    unsigned CmtSize;
    unsigned CmtState;
};

// The extended header: 64-bit sizes, wide names and the precise times of newer archives.
struct RARHeaderDataEx
{
    char ArcName[1024];
    wchar_t ArcNameW[1024];
    char FileName[1024];
    wchar_t FileNameW[1024];
    unsigned Flags;
    unsigned PackSize;
    unsigned PackSizeHigh;
    unsigned UnpSize;
    unsigned UnpSizeHigh;
    unsigned HostOS;
    unsigned FileCRC;
    unsigned FileTime;
    unsigned UnpVer;
    unsigned Method;
    unsigned FileAttr;
    char* CmtBuf;
    unsigned CmtBufSize;
    unsigned CmtSize;
    unsigned CmtState;
    unsigned DictSize;
    unsigned HashType;
    char Hash[32];
    unsigned RedirType;
    wchar_t* RedirName;
    unsigned RedirNameSize;
    unsigned DirTarget;
    unsigned MtimeLow; // FILETIME; 0 when the library does not deliver it
    unsigned MtimeHigh;
    unsigned CtimeLow;
    unsigned CtimeHigh;
    unsigned AtimeLow;
    unsigned AtimeHigh;
    unsigned Reserved[1024]; // room for the fields of later library versions
};

// The entry points, looked up by name. A table whose listing functions are missing counts
// as "no library".
struct TUnrarApi
{
    RarHandle (*RAROpenArchive)(RAROpenArchiveData*) = nullptr;
    RarHandle (*RAROpenArchiveEx)(RAROpenArchiveDataEx*) = nullptr;
    int (*RARCloseArchive)(RarHandle) = nullptr;
    int (*RARReadHeader)(RarHandle, RARHeaderData*) = nullptr;
    int (*RARReadHeaderEx)(RarHandle, RARHeaderDataEx*) = nullptr;
    int (*RARProcessFile)(RarHandle, int Operation, char* DestPath, char* DestName) = nullptr;
    void (*RARSetCallback)(RarHandle, UNRARCALLBACK, intptr_t UserData) = nullptr;
    void (*RARSetChangeVolProc)(RarHandle, CHANGEVOLPROC) = nullptr;
    void (*RARSetProcessDataProc)(RarHandle, PROCESSDATAPROC) = nullptr;
    void (*RARSetPassword)(RarHandle, char* Password) = nullptr;
    int (*RARGetDllVersion)() = nullptr;

    bool Loaded() const
    {
        return RAROpenArchive && RARCloseArchive && RARReadHeader && RARProcessFile && RARSetCallback && RARSetPassword
            && RARGetDllVersion;
    }
};

// kx_comp_archRAR.h: lists the members of a RAR archive through the UnRAR entry points
#pragma once
#include "archives/kx_unit_UnrarApi.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

// The header record handed to OnFileProcessing; refilled for every header.
struct RarHeaderInfo
{
    QString ArchiveName;
    QString MemberName; // as the library reports it, inner folders included
    bool ContinuedOnNext = false;
    bool ContinuedFromPrevious = false;
    bool Encrypted = false;
    uint64_t PackedSize = 0;
    uint64_t UnpackedSize = 0; // 64-bit, from the extended header when the library has it
    QString HostOS; // unknown codes keep the previous header's text
    QString CRC; // upper-case hex without leading zeros
    uint32_t FileCRC = 0;
    bool CRCStored = false; // FileCRC is the CRC-32 of the member's whole data (the library said so)
    double MemberTime = 0; // days since 1899-12-30: the precise time when given, else the MS-DOS one
    int32_t VersionMajor = 0;
    int32_t VersionMinor = 0;
    QString MethodName; // unknown codes keep the previous header's text
    bool Archive = false;
    bool Compressed = false;
    bool Directory = false;
    bool Hidden = false;
    bool Normal = false;
    bool Offline = false;
    bool ReadOnly = false;
    bool SystemFile = false;
    bool Temporary = false;
};

// The library could not open the archive at all (its open result is kept).
class ERarOpenError : public std::exception
{
public:
    explicit ERarOpenError(unsigned OpenResult)
        : m_openResult(OpenResult)
    {
    }
    unsigned OpenResult() const { return m_openResult; }
    const char* what() const noexcept override { return "RAR archive cannot be opened"; }

private:
    unsigned m_openResult;
};

enum class TRarMode { List };

class TRAR
{
public:
    using TErrorEvent = std::function<void(TRAR& Sender, const QString& MessageKey, int32_t Code)>;
    using TFileProcessingEvent = std::function<void(TRAR& Sender, const RarHeaderInfo& Header, int32_t Status)>;
    using TPasswordEvent = std::function<void(TRAR& Sender, QString& Password)>;
    using TVolChangeEvent = std::function<void(TRAR& Sender, QString& VolumeName, int32_t Mode)>;

    TRAR(); // binds the process-wide library (the system's, else the substitute)
    explicit TRAR(const TUnrarApi& Api); // a given binding; a table without entry points is "no library"
    ~TRAR();
    TRAR(const TRAR&) = delete;
    TRAR& operator=(const TRAR&) = delete;

    QString FileName;
    TRarMode Mode = TRarMode::List;
    QString Password;
    bool PromptForPass = false;
    bool PromptForVolumn = false;
    bool StopProcessing = false;
    int32_t DllVersion = 0;

    bool Loaded() const { return m_api.Loaded(); }
    // Lists FileName: OnFileProcessing for every member, OnError for what went wrong.
    // Throws ERarOpenError when the library cannot open the archive.
    void Execute();

    TErrorEvent OnError;
    TFileProcessingEvent OnFileProcessing;
    TPasswordEvent OnPassword;
    TVolChangeEvent OnVolChange;

private:
    static int callback(unsigned Msg, intptr_t UserData, intptr_t P1, intptr_t P2);
    int answerPassword(char* Buffer, intptr_t Size);
    int answerVolume(char* Name, intptr_t Mode);
    void error(const char* Key, int32_t Code);
    int readHeader(RarHandle Handle);
    void fillHeaderInfo(bool Wide);
    void list(RarHandle Handle);

    TUnrarApi m_api;
    bool m_ownsBinding = false;
    RarHeaderInfo m_info;
    std::unique_ptr<RARHeaderDataEx> m_headerEx;
    std::unique_ptr<RARHeaderData> m_header;
    QByteArray m_comment; // handed to the library at open
};

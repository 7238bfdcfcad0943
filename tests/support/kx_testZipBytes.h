// kx_testZipBytes.h: ZIP archives written field by field, for archives no archiver writes
#pragma once
#include <QByteArray>
#include <QList>
#include <cstdint>
#include <utility>

void PutLE16(QByteArray& B, uint16_t V);
void PutLE32(QByteArray& B, uint32_t V);
void PutLE64(QByteArray& B, uint64_t V);

struct TZipBytesMember
{
    TZipBytesMember(QByteArray N, QByteArray D, bool Desc = false, uint64_t Claimed = 0)
        : Name(std::move(N))
        , Data(std::move(D))
        , Descriptor(Desc)
        , ClaimedSize(Claimed)
    {
    }
    QByteArray Name;
    QByteArray Data;
    bool Descriptor = false; // sizes after the data (general-purpose bit 3)
    uint64_t ClaimedSize = 0; // > 0: the central directory claims this size through a ZIP64 field
    uint16_t Time = 0x6000; // 12:00:00
    uint16_t Date = 0x5A3C; // 2025-01-28
    QByteArray Extra; // extra field of the central directory entry
};

struct TZipBytesLayout
{
    QByteArray Prefix; // self-extracting code before the archive
    bool CentralDirectory = true;
    bool Zip64End = false; // ZIP64 end records, classic end record saturated
};

// A ZIP of stored members, written field by field.
QByteArray BuildZipBytes(const QList<TZipBytesMember>& Members, const TZipBytesLayout& L = {});

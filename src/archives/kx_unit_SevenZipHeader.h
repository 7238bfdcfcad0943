// kx_unit_SevenZipHeader.h: the counts a 7z header declares, checked before libarchive reads it
#pragma once
#include <QString>
#include <cstdint>

/// libarchive allocates its tables for a 7z archive from the counts its header declares, all
/// at once and before anything else is checked, so a header of a few bytes can ask for
/// gigabytes. This reads the header (decoding it when it is LZMA or LZMA2 compressed, as
/// 7-Zip writes it) and checks every count that sizes such a table against the header's own
/// bytes, and the number of members against MaxMembers. False with Error when the archive
/// must not be handed over; a header that is merely damaged passes, libarchive reports it.
bool CheckSevenZipHeader(int Fd, int64_t FileSize, uint64_t MaxMembers, QString& Error);

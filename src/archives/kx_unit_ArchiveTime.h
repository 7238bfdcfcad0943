// kx_unit_ArchiveTime.h: member times of archives as date-time values (days since 1899-12-30)
#pragma once
#include <cstdint>

// MS-DOS date (high half) and time (low half) as stored, without a time-zone conversion.
// 0 when the date is not a calendar date (month or day 0, day past the month's end).
double DosDateTimeToDateTime(uint32_t DosDateTime);
// Windows FILETIME (100 ns units since 1601-01-01 UTC), kept in UTC; 0 for 0.
double WinFileTimeToDateTime(uint64_t FileTime);
// Seconds since 1970-01-01 UTC, kept in UTC.
double UnixTimeToDateTime(int64_t Seconds);

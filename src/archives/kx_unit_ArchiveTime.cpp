// kx_unit_ArchiveTime.cpp: member times of archives as date-time values
#include "archives/kx_unit_ArchiveTime.h"
#include <QDate>

namespace {
// Converts MS-DOS, FILETIME and Unix timestamps to one scale, a double whose unit is a day counted
// from 1899-12-30. The three functions are independent and share only the epoch offsets below.
const qint64 kDay0 = QDate(1899, 12, 30).toJulianDay();
constexpr double kSecondsPerDay = 86400.0;
// Days from 1601-01-01 to 1899-12-30.
constexpr int64_t kFileTimeEpochDays = 109205;
constexpr uint64_t kFileTimeTicksPerSecond = 10000000;
// Days from 1899-12-30 to 1970-01-01.
constexpr int64_t kUnixEpochDays = 25569;
} // namespace

double DosDateTimeToDateTime(uint32_t DosDateTime)
{
    const int year = 1980 + int(DosDateTime >> 25);
    const int month = int(DosDateTime >> 21) & 0x0F;
    const int day = int(DosDateTime >> 16) & 0x1F;
    const int hour = int(DosDateTime >> 11) & 0x1F;
    const int minute = int(DosDateTime >> 5) & 0x3F;
    const int second = int(DosDateTime & 0x1F) * 2;
    const QDate date(year, month, day);
    // The bit fields can hold hour 31, minute 63 or second 62; without these limits such values
    // would run over into the next hour or day.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return 0;
    return double(date.toJulianDay() - kDay0) + (hour * 3600 + minute * 60 + second) / kSecondsPerDay;
}

double WinFileTimeToDateTime(uint64_t FileTime)
{
    if (FileTime == 0)
        return 0;
    const uint64_t seconds = FileTime / kFileTimeTicksPerSecond;
    const double fraction = double(FileTime % kFileTimeTicksPerSecond) / double(kFileTimeTicksPerSecond);
    // Signed, because times before 1899-12-30 give a negative day count while the time of day is
    // still added forwards.
    const int64_t days = int64_t(seconds / 86400) - kFileTimeEpochDays;
    return double(days) + (double(seconds % 86400) + fraction) / kSecondsPerDay;
}

double UnixTimeToDateTime(int64_t Seconds)
{
    return double(kUnixEpochDays) + double(Seconds) / kSecondsPerDay;
}

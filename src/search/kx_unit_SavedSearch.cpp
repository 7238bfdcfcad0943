// kx_unit_SavedSearch.cpp: search criteria kept in a ".KXS" profile file
#include "search/kx_unit_SavedSearch.h"
#include "platform/kx_unit_Profile.h"
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <limits>

namespace {

// Carries search criteria to and from text values in one section of a profile. Saving loads the
// existing file first and overwrites only its own keys, so whatever else the file holds survives.
// Loading treats the caller's criteria as defaults, and the small readers decide for each type
// what a missing or unusable value does. The key names are spelled out in both directions and must
// stay identical.
const QString kSection = QStringLiteral("Search");
constexpr qint64 kMaxSizeValue = std::numeric_limits<qint32>::max();

// The time of day is dropped. An invalid date is written as empty text, which readDate() cannot
// parse, so loading then keeps the caller's date.
QString dateValue(TDateTime D)
{
    const QDateTime value = ToQDateTime(D);
    const QLocale locale = QLocale::system();
    return value.isValid() ? locale.toString(value.date(), ShortDateFormat(locale)) : QString();
}

void readText(const TProfile& P, const char* Key, QString& Value)
{
    Value = P.ReadString(kSection, QLatin1String(Key), Value);
}

// Integers are strict: a value that is not a whole decimal number leaves Value as it was.
bool readInteger(const TProfile& P, const char* Key, qint64& Value)
{
    bool ok = false;
    // Parsed into a local because a failed conversion returns 0, which would otherwise overwrite
    // Value.
    const qint64 read = P.ReadString(kSection, QLatin1String(Key)).toLongLong(&ok);
    if (ok)
        Value = read;
    return ok;
}

// Any whole number but 0 counts as true, negative ones included.
void readBool(const TProfile& P, const char* Key, bool& Value)
{
    qint64 read = 0;
    if (readInteger(P, Key, read))
        Value = read != 0;
}

void readListIndex(const TProfile& P, const char* Key, int& Index)
{
    qint64 read = 0;
    // 0 to 2 are kept, while 3 or -7 become -1. The range is tested in 64 bits, before the cast
    // could turn 4294967296 into 0.
    if (readInteger(P, Key, read))
        Index = read >= 0 && read <= 2 ? int(read) : -1;
}

void readDate(const TProfile& P, const char* Key, TDateTime& Value)
{
    const QLocale locale = QLocale::system();
    // This must be the format dateValue() writes. A file saved under another system locale may
    // fail to parse and then leaves Value alone.
    const QDate date = locale.toDate(P.ReadString(kSection, QLatin1String(Key)), ShortDateFormat(locale));
    if (date.isValid())
        Value = FromQDateTime(QDateTime(date, QTime(0, 0), Qt::UTC));
}

} // namespace

bool SaveSearchFile(const QString& FileName, const TSearchCriteria& C)
{
    TProfile profile;
    // A file that does not exist yet is no failure: saving starts from an empty profile.
    if (!profile.Load(FileName) && QFileInfo::exists(FileName))
        return false; // never replace a file whose keys could not be kept
    const auto text
        = [&](const char* Key, const QString& Value) { profile.WriteString(kSection, QLatin1String(Key), Value); };
    // Flags go through here as 1 or 0, the form readBool() expects.
    const auto number = [&](const char* Key, qint64 Value) { text(Key, QString::number(Value)); };
    text("File", C.Name);
    text("Type", C.Type);
    text("Cat", C.Category);
    text("Comments", C.Comments);
    number("Date1use", C.Date1Use);
    text("Date1", dateValue(C.Date1));
    number("Date2use", C.Date2Use);
    text("Date2", dateValue(C.Date2));
    number("SizeUse", C.SizeUse);
    number("SizeSign", C.SizeSign);
    number("SizeRnd", C.SizeUnit);
    number("SizeVal", C.SizeValue);
    text("Location", C.Location);
    text("Anywhere", C.Anywhere);
    text("Col Caption", C.ColCaption);
    text("Col URL", C.ColUrl);
    text("Col Comments", C.ColComments);
    number("Option Match Case", C.MatchCase);
    // Until this call only the profile in memory has changed.
    return profile.Save(FileName);
}

bool LoadSearchFile(const QString& FileName, TSearchCriteria& C)
{
    TProfile profile;
    // C is still untouched here. After this point a bad value affects only its own criterion and
    // not the result.
    if (!profile.Load(FileName))
        return false;
    readText(profile, "File", C.Name);
    readText(profile, "Type", C.Type);
    readText(profile, "Cat", C.Category);
    readText(profile, "Comments", C.Comments);
    readBool(profile, "Date1use", C.Date1Use);
    readDate(profile, "Date1", C.Date1);
    readBool(profile, "Date2use", C.Date2Use);
    readDate(profile, "Date2", C.Date2);
    readBool(profile, "SizeUse", C.SizeUse);
    readListIndex(profile, "SizeSign", C.SizeSign);
    readListIndex(profile, "SizeRnd", C.SizeUnit);
    qint64 size = C.SizeValue;
    if (readInteger(profile, "SizeVal", size))
        C.SizeValue = std::clamp<qint64>(size, 0, kMaxSizeValue); // the field's own limits
    readText(profile, "Location", C.Location);
    readText(profile, "Anywhere", C.Anywhere);
    readText(profile, "Col Caption", C.ColCaption);
    readText(profile, "Col URL", C.ColUrl);
    readText(profile, "Col Comments", C.ColComments);
    readBool(profile, "Option Match Case", C.MatchCase);
    return true;
}

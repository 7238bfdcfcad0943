// kx_unit_DisplayText.h: text, size and date helpers shared by the windows, search, export and import
#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

class TStringList;

// Days since 1899-12-30, the fraction being the time of day. A TDateTime is a wall clock
// without a time zone: file times are kept in UTC, times the program takes itself are local.
using TDateTime = double;

// The wall clock of D as a QDateTime in UTC (a zone-free carrier: never shift it); invalid
// when D is not finite or lies beyond the calendar QDate handles.
QDateTime ToQDateTime(TDateTime D);
// The date and time of Value as they stand, without any time-zone conversion.
TDateTime FromQDateTime(const QDateTime& Value);
// The current local date and time.
TDateTime NowDateTime();

// Bytes for unit 0, kilobytes for 1, megabytes for 2; any other unit counts as bytes.
double ScaleSize(int Unit, double Bytes);
// The locale's short date format with the year widened to four digits.
QString ShortDateFormat(const QLocale& Locale);
// The locale's long time format without the time-zone name (a stored time has none).
QString LongTimeFormat(const QLocale& Locale);
// Short date (year always four digits) and long time of Locale's formats and names; no time
// at exactly midnight. (lang/ gives the date of the system's formats in the language's names.)
QString DateText(TDateTime D, const QLocale& Locale);
// Formats' date and time formats, written with the month, day and AM/PM names of Names.
QString DateText(TDateTime D, const QLocale& Formats, const QLocale& Names);
// The lines of a multi-line text joined by NewLine (the "New Line" setting).
QString CommentLine(const QString& Text, const QString& NewLine);
QString JoinLines(const QStringList& Lines, const QString& Separator);
// Extension (with its dot, from the last "." after the last "\", "/" or ":") compared without
// regard to case with each of Extensions.
bool ExtensionIn(QStringView Name, const QStringList& Extensions);
bool IsArchiveName(QStringView Name); // .RAR, .ZIP, .7Z, .ISO and tar files, compressed or not
// Adds Name to the sorted Target unless present and returns its index there (-1 for an empty
// name); also adds it to Global when one is given that lacks it.
int AddUnique(TStringList& Target, TStringList* Global, const QString& Name);
QString RemoveSpaces(const QString& Text);

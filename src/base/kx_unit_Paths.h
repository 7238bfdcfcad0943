// kx_unit_Paths.h: path texts, file times, sizes, number texts and volume facts
#pragma once
#include "base/kx_unit_DisplayText.h"
#include <QString>
#include <optional>

// Path helpers work on either kind of path: real paths use '/', library paths '\' (the default).
QString NameAfterLastSlash(const QString& Text); // after the last '/', for ZIP member names
QString ParentFolder(const QString& Path, QChar Sep = u'\\');
QString LastPathPart(const QString& Path, QChar Sep = u'\\');
QString WithTrailingSlash(const QString& Path, QChar Sep = u'\\');
QString WithTrailingSlashIfAny(const QString& Path, QChar Sep = u'\\');
QString WithoutLeadingSlash(const QString& Text, QChar Sep = u'\\');
QString JoinPath(const QString& A, const QString& B, const QString& C, QChar Sep = u'\\');

// The mount point, ending in '/', of the file system that holds a real (absolute) path, or of
// its nearest existing ancestor; empty for any other text.
QString DriveRoot(const QString& Path);
// The label of that file system: its own name, else the mount point's last component.
QString VolumeLabel(const QString& Path);
// The serial as 8 lower-case hex digits: from the device's UUID, else from the file-system
// id; empty when the volume cannot be read.
QString VolumeSerial(const QString& Path);
// A by-uuid name as a serial: FAT "ABCD-1234" is 0xabcd1234, longer UUIDs give their first
// 8 hex digits; none when the text holds no hex digit or anything but hex digits and '-'.
std::optional<quint32> SerialFromUuid(const QString& Uuid);
QString SerialText(quint32 Serial); // "%.8x"

// st_mtime seconds as a TDateTime, kept in UTC; outside years 1601-9999 the current local time.
TDateTime FileTimeToDateTime(qint64 UnixSeconds);
qint64 MakeSize64(quint32 High, quint32 Low);
// Integer part grouped by threes with blanks, then "." and two truncated decimals unless both are 0.
QString GroupedNumber(double Value);

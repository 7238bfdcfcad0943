// kx_unit_Paths.h: path texts, file times, sizes and number texts
#pragma once
#include "base/kx_unit_DisplayText.h"
#include <QByteArray>
#include <QString>

// Path helpers work on either kind of path: real paths use '/', library paths '\' (the default).
QString ParentFolder(const QString& Path, QChar Sep = u'\\');
QString LastPathPart(const QString& Path, QChar Sep = u'\\');
QString WithTrailingSlash(const QString& Path, QChar Sep = u'\\');
QString WithTrailingSlashIfAny(const QString& Path, QChar Sep = u'\\');
QString WithoutLeadingSlash(const QString& Text, QChar Sep = u'\\');
QString JoinPath(const QString& A, const QString& B, const QString& C, QChar Sep = u'\\');

QString SerialText(quint32 Serial); // "%.8x"

// st_mtime seconds as a TDateTime, kept in UTC; outside years 1601-9999 the current local time.
TDateTime FileTimeToDateTime(qint64 UnixSeconds);
// The reverse: a TDateTime kept in UTC as seconds since 1970, rounded to the nearest second.
qint64 DateTimeToFileTime(TDateTime Date);
qint64 MakeSize64(quint32 High, quint32 Low);
// Integer part grouped by threes with blanks, then "." and two truncated decimals unless both are 0.
QString GroupedNumber(double Value);
// GroupedNumber added to the end of Text (its characters are ASCII).
void AppendGroupedNumber(QByteArray& Text, double Value);

// kx_unit_TextFormat.h: the delimited text line shared by the text export and import
#pragma once
#include "kx_unit_utils.h"
#include <QString>
#include <QStringList>

/// The three named separators of the dialogs' lists, in list order.
const QStringList& SeparatorNames(); // "Comma", "Tab", "New Line"
/// The qualifiers the dialogs offer: the double quote (the initial one) and the apostrophe.
const QStringList& QualifierNames();

/// A separator as typed or chosen: the named ones become ",", TAB and CR LF; any other text
/// is used as it stands.
QString SeparatorText(const QString& Choice);
/// The qualifier without leading and trailing blanks and control characters; may be empty.
QString QualifierText(const QString& Choice);

/// Value as one field of a line. Enclosed in the qualifier when Qualified, or when it holds
/// the separator, the qualifier or a line break; inside an enclosed value every qualifier is
/// doubled, as spreadsheet programs read it. Without a qualifier the value is not changed.
QString FieldValue(const QString& Value, bool Qualified, const QString& Separator, const QString& Qualifier);

/// The fields of one line. Separator and qualifier match only as single characters; a
/// separator inside qualified text does not split. An empty last field is dropped.
QStringList SplitFields(const QString& Line, const QString& Separator, const QString& Qualifier);
/// Removes one leading and one trailing qualifier; a field that was enclosed also has its
/// doubled qualifiers undone.
QString StripQualifier(const QString& Field, const QString& Qualifier);

/// A size written in bytes, with or without blanks between digit groups; 0 when the text is
/// not a whole number.
qint64 ReadSizeText(const QString& Text);
/// A date as the program writes it (short date with four-digit year, optionally the long
/// time), or an ISO 8601 date or date-time; 0 when it cannot be read.
TDateTime ReadDateText(const QString& Text);
TDateTime ReadDateText(const QString& Text, const QLocale& Locale);

// kx_unit_TextFormat.h: the delimited text line shared by the text export and import
#pragma once
#include "base/kx_unit_DateFormat.h"
#include <QString>
#include <QStringList>
#include <optional>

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
/// FieldValue added to the end of Line.
void AppendFieldValue(
    QString& Line, QStringView Value, bool Qualified, const QString& Separator, const QString& Qualifier);
/// FieldValue added to the end of Line as UTF-8, as a file line is written.
void AppendFieldText8(
    QByteArray& Line, QStringView Value, bool Qualified, const QString& Separator, const QString& Qualifier);

/// The records of a text: lines (CR, LF or CR LF ends), except that a line end inside
/// qualified text belongs to the field, as the export encloses values holding one; a
/// qualifier left open to the end of the text quotes only the rest of its line. Empty lines
/// give no record.
QStringList SplitRecords(const QString& Text, const QString& Qualifier);
/// The fields of one line. Separator and qualifier match only as single characters; a
/// separator inside qualified text does not split. An empty last field is dropped.
QStringList SplitFields(QStringView Line, const QString& Separator, const QString& Qualifier);
/// Removes one leading and one trailing qualifier; a field that was enclosed also has its
/// doubled qualifiers undone.
QString StripQualifier(const QString& Field, const QString& Qualifier);

/// A size written in bytes, with or without blanks between digit groups; 0 for an empty
/// text. Nothing when the text is not a whole number of bytes that fits 64 bits (a unit, a
/// fraction, a sign): a guessed size would be stored as if it were known.
std::optional<qint64> ReadSizeText(const QString& Text);
/// A date as ISO 8601 without a zone ("2024-05-01T13:45:00"), as stored; empty when invalid.
QString IsoDateText(TDateTime Date);
/// A date as the program writes it in Locale's formats (short date with four-digit year,
/// optionally the long time), or an ISO 8601 date or date-time; 0 for an empty text, nothing
/// when it cannot be read.
std::optional<TDateTime> ReadDateText(const QString& Text, const QLocale& Locale);
/// ReadDateText of many texts in one locale: its formats are worked out once.
class TDateReader
{
public:
    explicit TDateReader(const QLocale& Locale);
    std::optional<TDateTime> Read(const QString& Text) const;

private:
    QLocale m_locale;
    QString m_dateFormat;
    QString m_dateTimeFormat;
    TDateFormat m_date; // the texts the export writes, read without QLocale's parser
    TDateFormat m_time;
};

// kx_unit_TextFormat.cpp: separators, qualifiers, fields, sizes and dates of exchanged text
#include "exchange/kx_unit_TextFormat.h"
#include <algorithm>

namespace {

bool isSingle(const QString& Text, QChar C)
{
    return Text.size() == 1 && Text.front() == C;
}

bool isBlankOrControl(QChar C)
{
    return C.unicode() <= 0x20;
}

bool isLineEnd(QChar C)
{
    return C == u'\r' || C == u'\n';
}

// Where the record from Start ends: at the first line end outside qualified text. A
// qualifier left open to the end of the text quotes nothing beyond its own line, so one
// stray qualifier does not swallow every line after it.
qsizetype recordEnd(const QString& Text, qsizetype Start, const QString& Qualifier)
{
    bool inside = false;
    for (qsizetype i = Start; i < Text.size(); ++i) {
        if (isSingle(Qualifier, Text[i]))
            inside = !inside;
        else if (!inside && isLineEnd(Text[i]))
            return i;
    }
    if (!inside)
        return Text.size();
    const auto lineEnd = std::find_if(Text.cbegin() + Start, Text.cend(), isLineEnd);
    return lineEnd - Text.cbegin();
}

} // namespace

const QStringList& SeparatorNames()
{
    static const QStringList names { QStringLiteral("Comma"), QStringLiteral("Tab"), QStringLiteral("New Line") };
    return names;
}

const QStringList& QualifierNames()
{
    static const QStringList names { QStringLiteral("\""), QStringLiteral("'") };
    return names;
}

QString SeparatorText(const QString& Choice)
{
    static const QStringList texts { QStringLiteral(","), QStringLiteral("\t"), QStringLiteral("\r\n") };
    const qsizetype index = SeparatorNames().indexOf(Choice);
    return index >= 0 ? texts.at(index) : Choice;
}

QString QualifierText(const QString& Choice)
{
    qsizetype first = 0;
    qsizetype last = Choice.size();
    while (first < last && isBlankOrControl(Choice[first]))
        ++first;
    while (last > first && isBlankOrControl(Choice[last - 1]))
        --last;
    return Choice.mid(first, last - first);
}

QString FieldValue(const QString& Value, bool Qualified, const QString& Separator, const QString& Qualifier)
{
    if (Qualifier.isEmpty())
        return Value;
    const bool enclose = Qualified || (!Separator.isEmpty() && Value.contains(Separator)) || Value.contains(Qualifier)
        || Value.contains(u'\r') || Value.contains(u'\n');
    if (!enclose)
        return Value;
    QString inner = Value;
    inner.replace(Qualifier, Qualifier + Qualifier);
    return Qualifier + inner + Qualifier;
}

QStringList SplitRecords(const QString& Text, const QString& Qualifier)
{
    QStringList records;
    qsizetype start = 0;
    while (start < Text.size()) {
        const qsizetype end = recordEnd(Text, start, Qualifier);
        if (end > start)
            records << Text.mid(start, end - start);
        start = end + (Text.mid(end, 2) == u"\r\n" ? 2 : 1);
    }
    return records;
}

QStringList SplitFields(const QString& Line, const QString& Separator, const QString& Qualifier)
{
    QStringList fields;
    QString current;
    bool inside = false;
    for (QChar c : Line) {
        if (isSingle(Qualifier, c))
            inside = !inside;
        if (!inside && isSingle(Separator, c)) {
            fields << StripQualifier(current, Qualifier);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        fields << StripQualifier(current, Qualifier);
    return fields;
}

QString StripQualifier(const QString& Field, const QString& Qualifier)
{
    if (Qualifier.size() != 1)
        return Field;
    const QChar q = Qualifier.front();
    QString field = Field;
    const bool enclosed = !field.isEmpty() && field.front() == q;
    if (enclosed)
        field.remove(0, 1);
    if (!field.isEmpty() && field.back() == q)
        field.chop(1);
    if (enclosed)
        field.replace(Qualifier + Qualifier, Qualifier);
    return field;
}

std::optional<qint64> ReadSizeText(const QString& Text)
{
    QString digits = Text;
    digits.remove(u' ').remove(QChar(0x00A0));
    if (digits.isEmpty())
        return 0;
    if (!std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 size = digits.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(size) : std::nullopt;
}

QString IsoDateText(TDateTime Date)
{
    return ToQDateTime(Date).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

std::optional<TDateTime> ReadDateText(const QString& Text)
{
    return ReadDateText(Text, QLocale::system());
}

std::optional<TDateTime> ReadDateText(const QString& Text, const QLocale& Locale)
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return 0;
    const QString dateFormat = ShortDateFormat(Locale);
    QDateTime value = Locale.toDateTime(text, dateFormat + u' ' + LongTimeFormat(Locale));
    if (!value.isValid())
        value = QDateTime(Locale.toDate(text, dateFormat), QTime(0, 0));
    if (!value.isValid())
        value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid())
        value = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    if (!value.isValid())
        return std::nullopt;
    return FromQDateTime(value);
}

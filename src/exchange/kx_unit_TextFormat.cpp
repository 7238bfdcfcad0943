// kx_unit_TextFormat.cpp: separators, qualifiers, fields, sizes and dates of exchanged text
#include "exchange/kx_unit_TextFormat.h"
#include "exchange/kx_unit_TextRecords.h"
#include "platform/kx_unit_Text8.h"
#include <algorithm>

namespace {

// An empty or longer Text matches nothing, so in SplitFields such a qualifier quotes nothing and
// such a separator splits nothing.
bool isSingle(const QString& Text, QChar C)
{
    return Text.size() == 1 && Text.front() == C;
}

bool isBlankOrControl(QChar C)
{
    return C.unicode() <= 0x20;
}

// Removes one leading and one trailing qualifier; a field that was enclosed also has its
// doubled qualifiers undone.
QString strippedField(QString Field, const QString& Qualifier)
{
    if (Qualifier.size() != 1)
        return Field;
    const QChar q = Qualifier.front();
    const bool enclosed = !Field.isEmpty() && Field.front() == q;
    if (enclosed)
        Field.remove(0, 1);
    // The closing qualifier goes even when there was no opening one, so abc" becomes abc. The
    // empty check matters for a field that was a single qualifier: nothing is left of it by now.
    if (!Field.isEmpty() && Field.back() == q)
        Field.chop(1);
    // The outer pair must be gone before this step, or its characters would be paired with inner
    // ones. For example "a""b" is a""b here and ends as a"b.
    if (enclosed && Field.size() >= 2)
        Field.replace(Qualifier + Qualifier, Qualifier);
    return Field;
}

// A value holding the separator, the qualifier or a line break is enclosed; one pass over
// it when both are single characters, as they nearly always are.
bool needsQualifier(QStringView Value, const QString& Separator, const QString& Qualifier)
{
    if (Separator.size() == 1 && Qualifier.size() == 1) {
        const QChar separator = Separator.front();
        const QChar qualifier = Qualifier.front();
        return std::any_of(Value.cbegin(), Value.cend(),
            [&](QChar c) { return c == separator || c == qualifier || c == u'\r' || c == u'\n'; });
    }
    // An empty separator is ruled out first, since every text contains the empty string and each
    // value would be enclosed.
    return (!Separator.isEmpty() && Value.contains(Separator)) || Value.contains(Qualifier) || Value.contains(u'\r')
        || Value.contains(u'\n');
}

// The field of Value, its parts handed to Add in line order: the one rule of enclosing for
// the text and the byte form of a line.
template <typename AddText>
void addField(AddText&& Add, QStringView Value, bool Qualified, const QString& Separator, const QString& Qualifier)
{
    // The test for an empty qualifier also protects the loop below: an empty text is found at
    // every position, so from would never advance.
    const bool enclose = !Qualifier.isEmpty() && (Qualified || needsQualifier(Value, Separator, Qualifier));
    if (!enclose) {
        Add(Value);
        return;
    }
    Add(Qualifier);
    // Each round hands over the text up to the next qualifier, then that qualifier twice. For a"b
    // the parts are ", a, ", ", b and ", which join to "a""b". A value ending in a qualifier gives
    // an empty last part.
    for (qsizetype from = 0;;) {
        const qsizetype at = Value.indexOf(Qualifier, from);
        Add(Value.sliced(from, (at < 0 ? Value.size() : at) - from));
        if (at < 0)
            break;
        Add(Qualifier);
        Add(Qualifier);
        from = at + Qualifier.size();
    }
    Add(Qualifier);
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
    // The position in SeparatorNames picks the text, so both lists must keep the same order. The
    // match is exact: "tab" in lower case is returned as typed.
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
    // A choice of blanks alone leaves first equal to last and gives an empty text, which means no
    // qualifier.
    return Choice.mid(first, last - first);
}

QString FieldValue(const QString& Value, bool Qualified, const QString& Separator, const QString& Qualifier)
{
    QString field;
    AppendFieldValue(field, Value, Qualified, Separator, Qualifier);
    return field;
}

void AppendFieldValue(
    QString& Line, QStringView Value, bool Qualified, const QString& Separator, const QString& Qualifier)
{
    // Value must not be a view into Line: Line grows while parts of Value are still to be read.
    addField([&Line](QStringView Part) { Line += Part; }, Value, Qualified, Separator, Qualifier);
}

void AppendFieldText8(
    QByteArray& Line, QStringView Value, bool Qualified, const QString& Separator, const QString& Qualifier)
{
    addField([&Line](QStringView Part) { AppendText8(Line, Part); }, Value, Qualified, Separator, Qualifier);
}

QStringList SplitRecords(const QString& Text, const QString& Qualifier)
{
    TRecordSplitter splitter(Qualifier);
    splitter.Append(Text);
    splitter.Finish();
    QStringList records;
    // Finish has to come before this loop, as it tells the splitter that no more text follows. The
    // records come as views, so each is copied.
    for (QStringView record; splitter.Next(record);)
        records << record.toString();
    return records;
}

QStringList SplitFields(QStringView Line, const QString& Separator, const QString& Qualifier)
{
    QStringList fields;
    // A field is the text between two separators that count, qualifiers included.
    qsizetype start = 0;
    bool inside = false;
    for (qsizetype i = 0; i < Line.size(); ++i) {
        const QChar c = Line[i];
        // A doubled qualifier switches twice and leaves the state as it was. With comma and double
        // quote, "a"",b",c therefore splits only before c, giving a",b and c.
        if (isSingle(Qualifier, c))
            inside = !inside;
        if (!inside && isSingle(Separator, c)) {
            fields << strippedField(Line.sliced(start, i - start).toString(), Qualifier);
            start = i + 1;
        }
    }
    // The line a,b, gives two fields while a,,b gives three, the middle one empty. Callers must
    // check a column against the number of fields, as importRow does.
    if (start < Line.size())
        fields << strippedField(Line.sliced(start).toString(), Qualifier);
    return fields;
}

QString StripQualifier(const QString& Field, const QString& Qualifier)
{
    return strippedField(Field, Qualifier);
}

std::optional<qint64> ReadSizeText(const QString& Text)
{
    QString digits = Text;
    digits.remove(u' ').remove(QChar(0x00A0));
    if (digits.isEmpty())
        return 0;
    // Only ASCII digits pass, so 1 024 is read as 1024 but 1,024 and -5 are refused.
    if (!std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 size = digits.toLongLong(&ok, 10);
    // Digits alone can still overflow: anything above 9223372036854775807 gives nothing.
    return ok ? std::optional<qint64>(size) : std::nullopt;
}

QString IsoDateText(TDateTime Date)
{
    return ToQDateTime(Date).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

std::optional<TDateTime> ReadDateText(const QString& Text, const QLocale& Locale)
{
    // This works out the locale's formats on every call; a loop over many texts should keep one
    // TDateReader, as TRowCollector does.
    return TDateReader(Locale).Read(Text);
}

// Members are initialised in the order the class declares them, so m_dateFormat must stay declared
// ahead of m_dateTimeFormat and m_date, which use it.
TDateReader::TDateReader(const QLocale& Locale)
    : m_locale(Locale)
    , m_dateFormat(ShortDateFormat(Locale))
    , m_dateTimeFormat(m_dateFormat + u' ' + LongTimeFormat(Locale))
    , m_date(Locale, m_dateFormat, TDateFormat::TPart::Date)
    , m_time(Locale, LongTimeFormat(Locale), TDateFormat::TPart::Time)
{
}

std::optional<TDateTime> TDateReader::Read(const QString& Text) const
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return 0;
    QDate date;
    QTime time(0, 0);
    const qsizetype dateEnd = m_date.Read(text, 0, date);
    // Accepted only when the whole text is used up, by a date alone (midnight) or by a date, one
    // blank and a time. Text is not empty here, so a dateEnd of 0 cannot pass as a full match.
    if (dateEnd == text.size()
        || (dateEnd > 0 && text[dateEnd] == u' ' && m_time.Read(text, dateEnd + 1, time) == text.size()))
        return FromQDateTime(QDateTime(date, time, Qt::UTC));
    // Each further attempt runs only while value is invalid, so a text that fits both the locale's
    // format and ISO 8601 gets the locale's reading.
    QDateTime value = m_locale.toDateTime(text, m_dateTimeFormat);
    if (!value.isValid())
        value = QDateTime(m_locale.toDate(text, m_dateFormat), QTime(0, 0));
    if (!value.isValid())
        value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid())
        value = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    if (!value.isValid())
        return std::nullopt;
    return FromQDateTime(value);
}

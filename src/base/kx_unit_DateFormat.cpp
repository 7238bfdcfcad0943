// kx_unit_DateFormat.cpp: QLocale's date and time format letters, read once
#include "base/kx_unit_DateFormat.h"
#include <algorithm>

namespace {

// Turns a locale's format into a list of tokens once, then writes and reads values by walking that
// list. The constructor fills the name tables before it compiles the format. Writing falls back to
// QLocale when the format or the value is outside what the tokens cover. Reading gathers numbers
// from the text, builds a date or time, writes it again and accepts it only if the same text comes
// out; otherwise it returns -1 and leaves the caller's value alone.
qsizetype repeatCount(const QString& Format, qsizetype At)
{
    qsizetype end = At;
    while (end < Format.size() && Format[end] == Format[At])
        ++end;
    return end - At;
}

// Quoted text: '' stands for a quote, inside quotes and outside; an open quote runs to the end.
QString quotedText(const QString& Format, qsizetype& At)
{
    // At enters on the opening quote and leaves behind the closing one, which lets callers go on
    // scanning from there.
    ++At;
    if (At == Format.size())
        return {};
    if (Format[At] == u'\'') {
        ++At;
        return QStringLiteral("'");
    }
    QString text;
    while (At < Format.size()) {
        if (Format[At] == u'\'') {
            // A doubled quote inside quoted text is one quote and does not end it: 'o''clock'
            // gives o'clock.
            if (At + 1 < Format.size() && Format[At + 1] == u'\'') {
                text += u'\'';
                At += 2;
                continue;
            }
            break;
        }
        text += Format[At++];
    }
    if (At < Format.size())
        ++At;
    return text;
}

// With an AM/PM marker anywhere outside quotes, h counts the hours from 1 to 12.
bool hasAmPm(const QString& Format)
{
    for (qsizetype i = 0; i < Format.size();) {
        if (Format[i] == u'\'') {
            // Called only to move i past the quoted text, so that an a in a quoted word is not
            // taken for a marker.
            quotedText(Format, i);
            continue;
        }
        if (Format[i].toLower() == u'a')
            return true;
        ++i;
    }
    return false;
}

} // namespace

TDateFormat::TDateFormat(const QLocale& Locale, const QString& Format, TPart Part)
    : m_locale(Locale)
    , m_format(Format)
{
    const QString zero = Locale.zeroDigit();
    // Digits are computed as the zero digit plus 0 to 9 in one UTF-16 unit. A locale whose zero
    // needs two units cannot be handled that way and is left to QLocale.
    m_compiled = zero.size() == 1;
    m_zero = zero.isEmpty() ? u'0' : zero.front().unicode();
    // The first index is 0 for short names and 1 for long ones, the same value that name tokens
    // carry in Width. Months and weekdays count from 1, as in QDate.
    for (int form = 0; form < 2; ++form) {
        const QLocale::FormatType type = form ? QLocale::LongFormat : QLocale::ShortFormat;
        for (int month = 1; month <= 12; ++month)
            m_months[form][month] = Locale.monthName(month, type);
        for (int day = 1; day <= 7; ++day)
            m_days[form][day] = Locale.dayName(day, type);
    }
    const QString amPm[2] = { Locale.amText(), Locale.pmText() };
    // The second index is the letter case: 0 as the locale has it, 1 upper, 2 lower. AmPm tokens
    // carry it in Width.
    for (int half = 0; half < 2; ++half)
        m_amPm[half][0] = amPm[half], m_amPm[half][1] = amPm[half].toUpper(), m_amPm[half][2] = amPm[half].toLower();
    compile(Format, Part);
}

void TDateFormat::compile(const QString& Format, TPart Part)
{
    parseTokens(Format, Part);
    auto has = [this](std::initializer_list<TKind> Kinds) {
        return std::any_of(m_tokens.cbegin(), m_tokens.cend(),
            [&](const TToken& Token) { return std::find(Kinds.begin(), Kinds.end(), Token.Kind) != Kinds.end(); });
    };
    // A 12-hour number alone is ambiguous, so it counts as an hour only together with a marker.
    const bool hour = has({ TKind::Hour }) || (has({ TKind::Hour12 }) && has({ TKind::AmPm }));
    // A format can be read back only if it holds every part of the value; one without a year, say,
    // is still written but never read.
    m_readable = m_compiled
        && (Part == TPart::Date ? has({ TKind::Year }) && has({ TKind::Month, TKind::MonthName }) && has({ TKind::Day })
                                : hour && has({ TKind::Minute }) && has({ TKind::Second }));
}

void TDateFormat::parseTokens(const QString& Format, TPart Part)
{
    // Has to be known before the first token is made, because the marker often follows the hour,
    // as in h:mm AP.
    const bool amPm = hasAmPm(Format);
    // Neighbouring literals are joined into one token, which keeps the list short for both writing
    // and reading.
    auto add = [this](TKind Kind, int Width, const QString& Text = QString()) {
        if (Kind == TKind::Literal && !m_tokens.empty() && m_tokens.back().Kind == TKind::Literal)
            m_tokens.back().Text += Text;
        else
            m_tokens.push_back({ Kind, Width, Text });
    };
    for (qsizetype i = 0; i < Format.size();) {
        const QChar c = Format[i];
        if (c == u'\'') {
            add(TKind::Literal, 0, quotedText(Format, i));
            continue;
        }
        qsizetype repeat = repeatCount(Format, i);
        bool used = true;
        const char16_t letter = c.unicode();
        if (Part == TPart::Date && letter == u'y') {
            // Only runs of four or two are years, and the rest of a longer run is scanned again:
            // yyy gives a two-digit year followed by a literal y.
            if (repeat >= 4)
                add(TKind::Year, repeat = 4);
            else if (repeat >= 2)
                add(TKind::Year, repeat = 2);
            else
                used = false;
        } else if (Part == TPart::Date && (letter == u'M' || letter == u'd')) {
            // One or two letters give a number with that minimum width, three the short name and
            // four the long one. A fifth letter starts a new token.
            repeat = std::min<qsizetype>(repeat, 4);
            if (repeat <= 2)
                add(letter == u'M' ? TKind::Month : TKind::Day, int(repeat));
            else
                add(letter == u'M' ? TKind::MonthName : TKind::DayName, repeat == 4 ? 1 : 0);
        } else if (Part == TPart::Time && (letter == u'h' || letter == u'H' || letter == u'm' || letter == u's')) {
            repeat = std::min<qsizetype>(repeat, 2);
            // Only the small h follows the marker; H counts from 0 to 23 even beside one.
            const TKind kind = letter == u'h' ? (amPm ? TKind::Hour12 : TKind::Hour)
                : letter == u'H'              ? TKind::Hour
                : letter == u'm'              ? TKind::Minute
                                              : TKind::Second;
            add(kind, int(repeat));
        } else if (Part == TPart::Time && (letter == u'a' || letter == u'A')) {
            repeat = 1;
            // A p directly after the a belongs to the marker and is consumed with it; a lone a or
            // A is a marker too.
            const QChar next = i + 1 < Format.size() ? Format[i + 1] : QChar();
            if (next.toLower() == u'p')
                repeat = 2;
            int textCase = 0; // "Ap" and "aP" keep the locale's text as it is
            if (letter == u'A' && (repeat == 1 || next == u'P'))
                textCase = 1;
            else if (letter == u'a' && (repeat == 1 || next == u'p'))
                textCase = 2;
            add(TKind::AmPm, textCase);
        } else if (Part == TPart::Time && (letter == u'z' || letter == u't')) {
            // Milliseconds and time zones have no token. One such letter outside quotes hands the
            // whole format to QLocale, for writing as well as reading.
            m_compiled = false;
            used = false;
        } else {
            used = false;
        }
        if (!used) {
            if (Part == TPart::Date && letter == u'y')
                repeat = 1;
            // Separators and letters without a meaning in this part are copied as they stand, the
            // whole run at once.
            add(TKind::Literal, 0, QString(repeat, c));
        }
        i += repeat;
    }
}

namespace {

// The places of the parts in the values readTokens gives.
enum TValue { kYear, kMonth, kDay, kHour, kMinute, kSecond, kPm, kValueCount };

} // namespace

qsizetype TDateFormat::readTokens(QStringView Text, qsizetype From, int (&Values)[kValueCount]) const
{
    // -1 marks a part that the format did not supply; Read relies on this to tell whether there
    // was a marker.
    std::fill(std::begin(Values), std::end(Values), -1);
    // From must lie within 0 and the text's size, since the text is sliced there.
    qsizetype at = From;
    auto number = [&](int MinDigits, int MaxDigits, int& Value) {
        int digits = 0;
        Value = 0;
        // Takes as many of the locale's own digits as allowed, so with a limit of 2 the text 123
        // gives 12 and leaves the 3 for the next token.
        while (digits < MaxDigits && at < Text.size() && Text[at].unicode() >= m_zero
            && Text[at].unicode() <= m_zero + 9) {
            Value = Value * 10 + (Text[at++].unicode() - m_zero);
            ++digits;
        }
        return digits >= MinDigits;
    };
    // The longest name that the text starts with.
    auto name = [&](const QString* Names, int First, int Last, int& Value) {
        qsizetype longest = 0;
        for (int i = First; i <= Last; ++i) {
            // One name can be the beginning of another, so all are tried and the longest match
            // wins. An empty name never matches.
            if (Names[i].size() > longest && Text.sliced(at).startsWith(Names[i]))
                longest = Names[i].size(), Value = i;
        }
        at += longest;
        return longest > 0;
    };
    for (const TToken& token : m_tokens) {
        bool ok = true;
        int weekday = 0; // checked by writing the value again
        switch (token.Kind) {
        case TKind::Literal:
            ok = Text.sliced(at).startsWith(token.Text);
            at += token.Text.size();
            break;
        case TKind::Year:
            // A two-digit year does not say which century it means, so such formats are refused
            // here.
            ok = token.Width == 4 && number(4, 4, Values[kYear]);
            break;
        case TKind::Month:
            ok = number(token.Width, 2, Values[kMonth]);
            break;
        case TKind::Day:
            ok = number(token.Width, 2, Values[kDay]);
            break;
        case TKind::MonthName:
            ok = name(m_months[token.Width], 1, 12, Values[kMonth]);
            break;
        case TKind::DayName:
            ok = name(m_days[token.Width], 1, 7, weekday);
            break;
        case TKind::Hour:
        case TKind::Hour12:
            ok = number(token.Width, 2, Values[kHour]);
            break;
        case TKind::Minute:
            ok = number(token.Width, 2, Values[kMinute]);
            break;
        case TKind::Second:
            ok = number(token.Width, 2, Values[kSecond]);
            break;
        case TKind::AmPm: {
            // The table is ordered by half first and case second, so the two texts of one case are
            // collected into an array for the search.
            const QString texts[2] = { m_amPm[0][token.Width], m_amPm[1][token.Width] };
            ok = name(texts, 0, 1, Values[kPm]);
            break;
        }
        }
        // Leaving at once matters: a literal that did not match may have moved the position past
        // the end, where the next slice would be invalid.
        if (!ok || at > Text.size())
            return -1;
    }
    return at;
}

void TDateFormat::appendNumber(QString& Text, int Value, int Width) const
{
    char16_t digits[12];
    int count = 0;
    // Digits come out last first and are written back in reverse. The loop runs at least once so
    // that 0 yields a digit; 7 with width 2 gives 07, while 123 is not cut. Value must not be
    // negative.
    do {
        digits[count++] = char16_t(m_zero + Value % 10);
        Value /= 10;
    } while (Value > 0);
    for (int i = count; i < Width; ++i)
        Text += QChar(m_zero);
    while (count > 0)
        Text += QChar(digits[--count]);
}

void TDateFormat::appendTokens(QString& Text, QDate Date, QTime Time) const
{
    int year = 0;
    int month = 0;
    int day = 0;
    Date.getDate(&year, &month, &day); // each of year(), month() and day() works out all three
    for (const TToken& token : m_tokens) {
        switch (token.Kind) {
        case TKind::Literal:
            Text += token.Text;
            break;
        case TKind::Year:
            // With two digits 2005 becomes 5, which the width pads to 05.
            appendNumber(Text, token.Width == 4 ? year : year % 100, token.Width);
            break;
        case TKind::Month:
            appendNumber(Text, month, token.Width);
            break;
        case TKind::Day:
            appendNumber(Text, day, token.Width);
            break;
        case TKind::MonthName:
            Text += m_months[token.Width][month];
            break;
        case TKind::DayName:
            Text += m_days[token.Width][Date.dayOfWeek()];
            break;
        case TKind::Hour:
            appendNumber(Text, Time.hour(), token.Width);
            break;
        case TKind::Hour12: {
            // Midnight and noon both leave 0 and are written as 12; 13 becomes 1.
            const int hour = Time.hour() % 12;
            appendNumber(Text, hour == 0 ? 12 : hour, token.Width);
            break;
        }
        case TKind::Minute:
            appendNumber(Text, Time.minute(), token.Width);
            break;
        case TKind::Second:
            appendNumber(Text, Time.second(), token.Width);
            break;
        case TKind::AmPm:
            Text += m_amPm[Time.hour() < 12 ? 0 : 1][token.Width];
            break;
        }
    }
}

void TDateFormat::Append(QString& Text, QDate Date) const
{
    // Years outside 1 to 9999 would be negative or need more than four digits, so QLocale writes
    // them. The overload called must match the part the format was compiled for, because the
    // tokens of the other part would find a null value.
    if (m_compiled && Date.isValid() && Date.year() >= 1 && Date.year() <= 9999)
        appendTokens(Text, Date, QTime());
    else
        Text += m_locale.toString(Date, m_format);
}

void TDateFormat::Append(QString& Text, QTime Time) const
{
    if (m_compiled && Time.isValid())
        appendTokens(Text, QDate(), Time);
    else
        Text += m_locale.toString(Time, m_format);
}

qsizetype TDateFormat::Read(QStringView Text, qsizetype From, QDate& Date) const
{
    int values[kValueCount];
    const qsizetype end = m_readable ? readTokens(Text, From, values) : -1;
    if (end < 0)
        return -1;
    // Impossible dates such as 31 February come out invalid and are refused below.
    const QDate date(values[kYear], values[kMonth], values[kDay]);
    if (!date.isValid() || date.year() < 1)
        return -1;
    // Only a text that the value gives back is taken: anything else is QLocale's to judge.
    QString again;
    // This also catches a wrong weekday name, which readTokens matches but does not keep, and a
    // leading zero that the format would not write.
    appendTokens(again, date, QTime());
    if (Text.sliced(From, end - From) != again)
        return -1;
    // Set only after all checks, so a failed read leaves the caller's date as it was.
    Date = date;
    return end;
}

qsizetype TDateFormat::Read(QStringView Text, qsizetype From, QTime& Time) const
{
    int values[kValueCount];
    const qsizetype end = m_readable ? readTokens(Text, From, values) : -1;
    if (end < 0)
        return -1;
    int hour = values[kHour];
    // The marker moves the hour to the 24-hour clock: 12 AM gives 0, 12 PM gives 12 and 3 PM gives
    // 15.
    if (values[kPm] >= 0)
        hour = hour % 12 + (values[kPm] == 1 ? 12 : 0);
    const QTime time(hour, values[kMinute], values[kSecond]);
    if (!time.isValid())
        return -1;
    QString again;
    appendTokens(again, QDate(), time);
    // Contradictions fall out here: 15 with an AM marker becomes hour 3, which is not written as
    // 15, so the text is refused.
    if (Text.sliced(From, end - From) != again)
        return -1;
    Time = time;
    return end;
}

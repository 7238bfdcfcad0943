// kx_unit_DateFormat.cpp: QLocale's date and time format letters, read once
#include "base/kx_unit_DateFormat.h"

namespace {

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
    m_compiled = zero.size() == 1;
    m_zero = zero.isEmpty() ? u'0' : zero.front().unicode();
    for (int form = 0; form < 2; ++form) {
        const QLocale::FormatType type = form ? QLocale::LongFormat : QLocale::ShortFormat;
        for (int month = 1; month <= 12; ++month)
            m_months[form][month] = Locale.monthName(month, type);
        for (int day = 1; day <= 7; ++day)
            m_days[form][day] = Locale.dayName(day, type);
    }
    const QString amPm[2] = { Locale.amText(), Locale.pmText() };
    for (int half = 0; half < 2; ++half)
        m_amPm[half][0] = amPm[half], m_amPm[half][1] = amPm[half].toUpper(), m_amPm[half][2] = amPm[half].toLower();
    compile(Format, Part);
}

void TDateFormat::compile(const QString& Format, TPart Part)
{
    const bool amPm = hasAmPm(Format);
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
            if (repeat >= 4)
                add(TKind::Year, repeat = 4);
            else if (repeat >= 2)
                add(TKind::Year, repeat = 2);
            else
                used = false;
        } else if (Part == TPart::Date && (letter == u'M' || letter == u'd')) {
            repeat = std::min<qsizetype>(repeat, 4);
            if (repeat <= 2)
                add(letter == u'M' ? TKind::Month : TKind::Day, int(repeat));
            else
                add(letter == u'M' ? TKind::MonthName : TKind::DayName, repeat == 4 ? 1 : 0);
        } else if (Part == TPart::Time && (letter == u'h' || letter == u'H' || letter == u'm' || letter == u's')) {
            repeat = std::min<qsizetype>(repeat, 2);
            const TKind kind = letter == u'h' ? (amPm ? TKind::Hour12 : TKind::Hour)
                : letter == u'H'              ? TKind::Hour
                : letter == u'm'              ? TKind::Minute
                                              : TKind::Second;
            add(kind, int(repeat));
        } else if (Part == TPart::Time && (letter == u'a' || letter == u'A')) {
            repeat = 1;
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
            m_compiled = false;
            used = false;
        } else {
            used = false;
        }
        if (!used) {
            if (Part == TPart::Date && letter == u'y')
                repeat = 1;
            add(TKind::Literal, 0, QString(repeat, c));
        }
        i += repeat;
    }
}

void TDateFormat::appendNumber(QString& Text, int Value, int Width) const
{
    char16_t digits[12];
    int count = 0;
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

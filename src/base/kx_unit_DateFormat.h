// kx_unit_DateFormat.h: a date or time format of QLocale's kind, read once and applied to many values
#pragma once
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <vector>

/// Writes what QLocale::toString(Date or Time, Format) writes, without reading the format or
/// asking the locale for its names again for each value (the system locale answers each
/// such question through a lock). Values the compiled form does not cover (a format with a
/// time zone or milliseconds, a year outside 1 to 9999) are left to QLocale.
class TDateFormat
{
public:
    enum class TPart { Date, Time };
    TDateFormat(const QLocale& Locale, const QString& Format, TPart Part);

    void Append(QString& Text, QDate Date) const;
    void Append(QString& Text, QTime Time) const;

private:
    enum class TKind { Literal, Year, Month, Day, Hour, Hour12, Minute, Second, MonthName, DayName, AmPm };
    struct TToken
    {
        TKind Kind;
        int Width = 0; // digits; for names 0 short, 1 long; for AM/PM 0 as given, 1 upper, 2 lower case
        QString Text; // a literal
    };
    void compile(const QString& Format, TPart Part);
    void appendNumber(QString& Text, int Value, int Width) const;
    void appendTokens(QString& Text, QDate Date, QTime Time) const;

    QLocale m_locale;
    QString m_format;
    bool m_compiled = true;
    std::vector<TToken> m_tokens;
    QString m_months[2][13]; // [short, long][1..12]
    QString m_days[2][8]; // [short, long][1..7, Monday first]
    QString m_amPm[2][3]; // [am, pm][as given, upper, lower case]
    char16_t m_zero = u'0'; // the locale's zero digit when it is one UTF-16 unit
};

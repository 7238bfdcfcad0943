// kx_unit_DateFormat.h: a date or time format of QLocale's kind, read once and applied to many values
#pragma once
#include "base/kx_unit_DisplayText.h"
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>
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
    /// Reads a value written by Append from Text at From and returns where it ends, or -1 when
    /// the text there is not exactly such a value (QLocale's own parser, which accepts more,
    /// is then the one to ask). Only a format that names the year, month and day (hour,
    /// minute and second) is read.
    qsizetype Read(QStringView Text, qsizetype From, QDate& Date) const;
    qsizetype Read(QStringView Text, qsizetype From, QTime& Time) const;
    /// The texts of two times in one second are the same (no milliseconds written).
    bool WholeSeconds() const { return m_compiled; }

private:
    enum class TKind { Literal, Year, Month, Day, Hour, Hour12, Minute, Second, MonthName, DayName, AmPm };
    struct TToken
    {
        TKind Kind;
        int Width = 0; // digits; for names 0 short, 1 long; for AM/PM 0 as given, 1 upper, 2 lower case
        QString Text; // a literal
    };
    void compile(const QString& Format, TPart Part);
    void parseTokens(const QString& Format, TPart Part);
    void appendNumber(QString& Text, int Value, int Width) const;
    void appendTokens(QString& Text, QDate Date, QTime Time) const;
    qsizetype readTokens(QStringView Text, qsizetype From, int (&Values)[7]) const;

    QLocale m_locale;
    QString m_format;
    bool m_compiled = true;
    bool m_readable = false; // the tokens name every part of a date (a time)
    std::vector<TToken> m_tokens;
    QString m_months[2][13]; // [short, long][1..12]
    QString m_days[2][8]; // [short, long][1..7, Monday first]
    QString m_amPm[2][3]; // [am, pm][as given, upper, lower case]
    char16_t m_zero = u'0'; // the locale's zero digit when it is one UTF-16 unit
};

// DateText of many dates: the formats are worked out once, not for each date.
class TDateTexts
{
public:
    TDateTexts(const QLocale& Formats, const QLocale& Names);
    QString Text(TDateTime D) const;
    void Append(QString& Text, TDateTime D) const;
    /// Text(D), its date part kept while the day stays and its time while the second stays:
    /// the entries of a folder mostly share their days, often their times.
    const QString& CachedText(TDateTime D);

private:
    void appendTime(QString& Text, TDateTime D, qint64 Ms) const;

    TDateFormat m_date;
    TDateFormat m_time;
    std::optional<qint64> m_cachedDay;
    bool m_cachedDateValid = false;
    qsizetype m_cachedDateSize = 0;
    std::optional<qint64> m_cachedTime; // the second, or millisecond, of the day; -1 without time
    QString m_cachedText;
};

// kx_unit_DisplayText.cpp: text, size and date helpers
#include "base/kx_unit_DisplayText.h"
#include "base/kx_unit_DateFormat.h"
#include "base/kx_unit_Paths.h"
#include "base/kx_unit_StringList.h"
#include <cmath>

namespace {

const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
// Far beyond any real date, yet small enough that the day count converts to an integer safely.
constexpr double kMaxDays = 1e9;

// Replaces each run of Letter outside quoted text by Replacement (used to widen the year and
// to drop the time-zone name from the locale's formats).
QString ReplaceFormatRuns(const QString& Format, QChar Letter, const QString& Replacement)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < Format.size();) {
        QChar c = Format[i];
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            ++i;
        } else if (!quoted && c == Letter) {
            while (i < Format.size() && Format[i] == Letter)
                ++i;
            out += Replacement;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The whole days and the milliseconds of the day that D stands for; false when D is not
// finite or too far from day zero.
bool splitDateTime(TDateTime D, qint64& Days, qint64& Ms)
{
    if (!std::isfinite(D) || std::fabs(D) > kMaxDays)
        return false;
    // Negative values count days backwards but their fraction is still the time of day
    // (-1.25 is 1899-12-29 06:00), as the date format has always had it.
    double whole = std::trunc(D);
    Days = qint64(whole);
    Ms = qint64(std::llround(std::fabs(D - whole) * kMsPerDay));
    if (Ms >= kMsPerDay) {
        Ms -= kMsPerDay;
        Days += D < 0 ? -1 : 1;
    }
    return true;
}

} // namespace

QDateTime ToQDateTime(TDateTime D)
{
    qint64 days = 0;
    qint64 ms = 0;
    if (!splitDateTime(D, days, ms))
        return {};
    QDate date = kDayZero.addDays(days);
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

TDateTime FromQDateTime(const QDateTime& Value)
{
    if (!Value.isValid())
        return 0;
    qint64 days = kDayZero.daysTo(Value.date());
    double fraction = double(Value.time().msecsSinceStartOfDay()) / kMsPerDay;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

TDateTime NowDateTime()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

double ScaleSize(int Unit, double Bytes)
{
    switch (Unit) {
    case 1:
        return Bytes / 1024;
    case 2:
        return Bytes / 1048576;
    default:
        return Bytes;
    }
}

QString ShortDateFormat(const QLocale& Locale)
{
    // A two-digit year would move a date to another century when the text is read back.
    return ReplaceFormatRuns(Locale.dateFormat(QLocale::ShortFormat), u'y', QStringLiteral("yyyy"));
}

QString DateText(TDateTime D, const QLocale& Locale)
{
    return DateText(D, Locale, Locale);
}

QString DateText(TDateTime D, const QLocale& Formats, const QLocale& Names)
{
    return TDateTexts(Formats, Names).Text(D);
}

TDateTexts::TDateTexts(const QLocale& Formats, const QLocale& Names)
    : m_date(Names, ShortDateFormat(Formats), TDateFormat::TPart::Date)
    , m_time(Names, LongTimeFormat(Formats), TDateFormat::TPart::Time)
{
}

const QString& TDateTexts::CachedText(TDateTime D)
{
    qint64 days = 0;
    qint64 ms = 0;
    if (!splitDateTime(D, days, ms)) {
        m_cachedDay.reset();
        m_cachedText.resize(0);
        return m_cachedText;
    }
    if (m_cachedDay != days) {
        const QDate date = kDayZero.addDays(days);
        m_cachedText.resize(0);
        if (date.isValid())
            m_date.Append(m_cachedText, date);
        m_cachedDateValid = date.isValid();
        m_cachedDateSize = m_cachedText.size();
        m_cachedDay = days;
        m_cachedTime.reset();
    }
    if (!m_cachedDateValid)
        return m_cachedText;
    // Formats of whole seconds write the same text for every millisecond of one second.
    const qint64 time = D == std::trunc(D) ? -1 : m_time.WholeSeconds() ? ms / 1000 : ms;
    if (m_cachedTime != time) {
        m_cachedText.truncate(m_cachedDateSize);
        appendTime(m_cachedText, D, ms);
        m_cachedTime = time;
    }
    return m_cachedText;
}

QString TDateTexts::Text(TDateTime D) const
{
    QString text;
    Append(text, D);
    return text;
}

void TDateTexts::Append(QString& Text, TDateTime D) const
{
    qint64 days = 0;
    qint64 ms = 0;
    const QDate date = splitDateTime(D, days, ms) ? kDayZero.addDays(days) : QDate();
    if (!date.isValid())
        return;
    m_date.Append(Text, date);
    appendTime(Text, D, ms);
}

// The time after the date; none at exactly midnight.
void TDateTexts::appendTime(QString& Text, TDateTime D, qint64 Ms) const
{
    if (D == std::trunc(D))
        return;
    Text += u' ';
    m_time.Append(Text, QTime::fromMSecsSinceStartOfDay(int(Ms)));
}

QString LongTimeFormat(const QLocale& Locale)
{
    // The long format names the time zone; a stored time has none (file times are UTC).
    return ReplaceFormatRuns(Locale.timeFormat(QLocale::LongFormat), u't', QString()).simplified();
}

QString CommentLine(const QString& Text, const QString& NewLine)
{
    return JoinLines(SplitTextLines(Text), NewLine);
}

QString JoinLines(const QStringList& Lines, const QString& Separator)
{
    return Lines.join(Separator);
}

bool ExtensionIn(QStringView Name, const QStringList& Extensions)
{
    qsizetype dot = Name.lastIndexOf(u'.');
    qsizetype separator = std::max({ Name.lastIndexOf(u'\\'), Name.lastIndexOf(u'/'), Name.lastIndexOf(u':') });
    if (dot < 0 || dot < separator)
        return false;
    QStringView extension = Name.mid(dot);
    for (const QString& e : Extensions) {
        if (extension.compare(e, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsArchiveName(QStringView Name)
{
    static const QStringList kArchives { QStringLiteral(".RAR"), QStringLiteral(".ZIP"), QStringLiteral(".7Z"),
        QStringLiteral(".TAR"), QStringLiteral(".TGZ"), QStringLiteral(".ISO") };
    // Compressed tar files are named by two extensions.
    static const QStringList kCompressedTar { QStringLiteral(".TAR.GZ"), QStringLiteral(".TAR.BZ2"),
        QStringLiteral(".TAR.XZ"), QStringLiteral(".TAR.ZST") };
    if (ExtensionIn(Name, kArchives))
        return true;
    for (const QString& e : kCompressedTar) {
        if (Name.size() > e.size() && Name.endsWith(e, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

int AddUnique(TStringList& Target, TStringList* Global, const QString& Name)
{
    if (Name.isEmpty())
        return -1;
    int index = Target.IndexOf(Name);
    if (index < 0)
        index = Target.Add(Name);
    if (Global && Global->IndexOf(Name) < 0)
        Global->Add(Name);
    return index;
}

QString RemoveSpaces(const QString& Text)
{
    QString out = Text;
    out.remove(u' ');
    return out;
}

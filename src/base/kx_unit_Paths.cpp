// kx_unit_Paths.cpp: path texts, file times, sizes and number texts
#include "base/kx_unit_Paths.h"
#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <cmath>

namespace {

// The FILETIME range starts in 1601; TDateTime texts end with year 9999.
const qint64 kFirstFileTime = QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
const qint64 kLastFileTime = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch();
constexpr double kUnixDayZero = 25569; // 1970-01-01 as a TDateTime

} // namespace

QString ParentFolder(const QString& Path, QChar Sep)
{
    QString rest = Path.left(Path.size() - 1);
    qsizetype last = rest.lastIndexOf(Sep);
    return last < 0 ? QString() : rest.left(last + 1);
}

// Drive letters mean nothing here (and a volume title may hold a ':'), so only Sep splits.
QString LastPathPart(const QString& Path, QChar Sep)
{
    QStringView rest(Path);
    if (rest.endsWith(Sep))
        rest.chop(1);
    return rest.mid(rest.lastIndexOf(Sep) + 1).toString();
}

QString WithTrailingSlash(const QString& Path, QChar Sep)
{
    return Path.endsWith(Sep) ? Path : Path + Sep;
}

QString WithTrailingSlashIfAny(const QString& Path, QChar Sep)
{
    return Path.isEmpty() ? Path : WithTrailingSlash(Path, Sep);
}

QString WithoutLeadingSlash(const QString& Text, QChar Sep)
{
    return Text.startsWith(Sep) ? Text.mid(1) : Text;
}

QString JoinPath(const QString& A, const QString& B, const QString& C, QChar Sep)
{
    QString tail = WithoutLeadingSlash(WithoutLeadingSlash(C, Sep), Sep);
    return WithTrailingSlashIfAny(A, Sep) + WithTrailingSlashIfAny(WithoutLeadingSlash(B, Sep), Sep) + tail;
}

QString SerialText(quint32 Serial)
{
    return QStringLiteral("%1").arg(Serial, 8, 16, QLatin1Char('0'));
}

TDateTime FileTimeToDateTime(qint64 UnixSeconds)
{
    if (UnixSeconds < kFirstFileTime || UnixSeconds > kLastFileTime)
        return NowDateTime();
    return kUnixDayZero + double(UnixSeconds) / 86400;
}

// A day holds 86400 seconds, which a double keeps exactly; the fraction of a stored second
// is only rounding noise.
qint64 DateTimeToFileTime(TDateTime Date)
{
    return qint64(std::llround((Date - kUnixDayZero) * 86400));
}

qint64 MakeSize64(quint32 High, quint32 Low)
{
    return qint64((quint64(High) << 32) | Low);
}

void AppendGroupedNumber(QByteArray& Text, double Value)
{
    if (!std::isfinite(Value)) {
        Text += '0';
        return;
    }
    double magnitude = std::fabs(Value);
    double whole = std::trunc(magnitude);
    // The tiny allowance keeps decimal fractions such as 0.29 from reading as 0.28; sizes in
    // KB and MB are exact binary fractions and are not affected.
    int hundredths = std::min(99, int((magnitude - whole) * 100 + 1e-7));
    if (Value < 0 && (whole != 0 || hundredths != 0))
        Text += '-';
    // Below 2^53 the whole part is an exact integer: written without the double formatter.
    char buffer[24];
    QByteArray large;
    QByteArrayView digits;
    if (whole < 9007199254740992.0) {
        digits = QByteArrayView(buffer, std::to_chars(buffer, buffer + sizeof buffer, quint64(whole)).ptr - buffer);
    } else {
        large = QString::number(whole, 'f', 0).toLatin1();
        digits = large;
    }
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            Text += ' ';
        Text += digits[i];
    }
    if (hundredths != 0) {
        const char decimals[3] = { '.', char('0' + hundredths / 10), char('0' + hundredths % 10) };
        Text.append(decimals, 3);
    }
}

QString GroupedNumber(double Value)
{
    QByteArray text;
    AppendGroupedNumber(text, Value);
    return QString::fromLatin1(text);
}

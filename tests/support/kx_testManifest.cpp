// kx_testManifest.cpp: the MANIFEST.tsv of a folder of shared fixtures
#include "kx_testManifest.h"
#include <QDate>
#include <QFile>
#include <QRegularExpression>

namespace {

// Decodes each \xNN escape into one raw byte, so "a\xE9b" gives the three bytes 61 E9 62. A
// backslash without x and two valid hex digits after it is copied as it stands, so malformed text
// is kept and not dropped.
QByteArray unescape(const QByteArray& Text)
{
    QByteArray out;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\\' && i + 3 < Text.size() && Text[i + 1] == 'x') {
            bool ok = false;
            const int b = Text.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(b));
                // Together with the loop's own increment this steps over the four characters of
                // the escape.
                i += 3;
                continue;
            }
        }
        out.append(Text[i]);
    }
    return out;
}

// "2011-06-26 14:53:46.0000000" as days since 1899-12-30.
double parseTime(const QString& Text)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d\\d)-(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)(\\.\\d+)?$"));
    const QRegularExpressionMatch m = re.match(Text);
    if (!m.hasMatch())
        return 0;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const double seconds = m.captured(4).toInt() * 3600 + m.captured(5).toInt() * 60 + m.captured(6).toInt()
        + (m.captured(7).isEmpty() ? 0.0 : QStringView(m.captured(7)).toDouble());
    // No time zone is applied. For 2011-06-26 14:53:46 the date gives 40720 days and the clock
    // 53626 seconds, so the result is about 40720.6207.
    return double(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay()) + seconds / 86400.0;
}

} // namespace

QList<TManifestRow> ReadManifest(const QString& Folder)
{
    QList<TManifestRow> rows;
    QFile f(Folder + QStringLiteral("/MANIFEST.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    f.readLine(); // column names
    while (!f.atEnd()) {
        const QList<QByteArray> cols = f.readLine().chopped(1).split('\t');
        // Blank or short lines are skipped; the note in the sixth column is optional.
        if (cols.size() < 5)
            continue;
        TManifestRow row;
        row.Archive = QString::fromUtf8(cols[0]);
        row.Member = unescape(cols[1]);
        bool ok = false;
        row.Size = cols[2].toLongLong(&ok);
        // A size that is empty or no number becomes -1, the mark by which ManifestMembers leaves
        // the row out.
        if (!ok)
            row.Size = -1;
        row.Time = parseTime(QString::fromUtf8(cols[4]));
        row.Note = cols.size() > 5 ? QString::fromUtf8(cols[5]) : QString();
        rows << row;
    }
    return rows;
}

// Keeps the order of Rows. A member of size 0 still counts; only a negative size excludes a row.
QList<TManifestRow> ManifestMembers(const QList<TManifestRow>& Rows, const QString& Archive)
{
    QList<TManifestRow> out;
    for (const TManifestRow& r : Rows)
        if (r.Archive == Archive && r.Size >= 0)
            out << r;
    return out;
}

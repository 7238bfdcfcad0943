// kx_gui_TagColumns.cpp: tag keys as columns of the file list: their texts and their order
#include "gui/main/kx_gui_TagColumns.h"
#include "base/kx_unit_StringList.h"
#include "base/kx_unit_TextCompare.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include <QLocale>
#include <cmath>

const QStringList& CommonTagKeys()
{
    static const QStringList keys { QStringLiteral("Artist"), QStringLiteral("Title"), QStringLiteral("Album"),
        QStringLiteral("Year"), QStringLiteral("Track"), QStringLiteral("DurationSec"), QStringLiteral("BitRateKBS"),
        QStringLiteral("SampleRateHZ"), QStringLiteral("Channels") };
    return keys;
}

QStringList OfferedTagKeys(const TStringList& Captions)
{
    QStringList keys = CommonTagKeys();
    for (int i = 0; i < Captions.Count(); ++i) {
        const QString key = TStringList::NameOf(Captions[i]);
        if (!key.isEmpty() && !keys.contains(key, Qt::CaseInsensitive))
            keys << key;
    }
    return keys;
}

QString TagCaption(const TStringList& Captions, const QString& Key)
{
    // The readers enter a new key as its own caption ("DurationSec=DurationSec"): that is no
    // choice of the user's.
    const QString own = Captions.Values(Key);
    if (!own.isEmpty() && own.compare(Key, Qt::CaseInsensitive) != 0)
        return own;
    const QString readable = GetText(QStringLiteral("infoTag") + Key);
    return readable.isEmpty() ? Key : readable;
}

QString TagValue(const TLibFolderItem* Entry, QStringView Key)
{
    if (!Entry->Tags())
        return QString();
    // Records hold a handful of lines: a scan beats building a map per entry.
    for (const QString& line : Entry->Tags()->Items) {
        if (line.size() > Key.size() && line[Key.size()] == u'=' && SameText(QStringView(line).first(Key.size()), Key))
            return line.mid(Key.size() + 1);
    }
    return QString();
}

namespace {

// Records store fractions with the decimal separator of the locale that scanned them
// ("215,4" under a German locale), so a value that is not a C number is tried in the
// current locale, whose group separators are refused ("1,5" is no 15).
double tagNumber(const QString& Value, bool* Ok)
{
    const double n = Value.toDouble(Ok);
    if (*Ok)
        return n;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale.toDouble(Value, Ok);
}

} // namespace

QString TagCellText(QStringView Key, const QString& Value)
{
    if (Key.compare(u"DurationSec", Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const double seconds = tagNumber(Value, &ok);
        if (ok && seconds >= 0 && seconds < 1e9) {
            const qint64 whole = qint64(std::llround(seconds));
            const QString minutesSeconds = QStringLiteral("%1:%2")
                                               .arg(whole / 60 % 60, whole < 3600 ? 1 : 2, 10, QLatin1Char('0'))
                                               .arg(whole % 60, 2, 10, QLatin1Char('0'));
            return whole < 3600 ? minutesSeconds : QStringLiteral("%1:%2").arg(whole / 3600).arg(minutesSeconds);
        }
    }
    return Value;
}

TTagSortKey MakeTagSortKey(const QString& Value)
{
    TTagSortKey key;
    if (Value.isEmpty())
        return key;
    bool ok = false;
    key.Number = tagNumber(Value, &ok);
    key.Kind = ok && std::isfinite(key.Number) ? 0 : 1;
    if (key.Kind == 1)
        key.Text = Value;
    return key;
}

int CompareTagSortKeys(const TTagSortKey& A, const TTagSortKey& B)
{
    if (A.Kind != B.Kind)
        return A.Kind < B.Kind ? -1 : 1;
    if (A.Kind == 0)
        return A.Number < B.Number ? -1 : (B.Number < A.Number ? 1 : 0);
    const int c = CompareText(A.Text, B.Text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// kx_unit_Texts.cpp: the texts the program shows, looked up process-wide as tr() is
#include "lang/kx_unit_Texts.h"
#include "base/kx_unit_Paths.h"
#include "lang/kx_unit_BuiltInTexts.h"

namespace {

// Null until InstallTexts runs, which GetText answers with empty texts. The table must outlive its
// installation, since only its address is kept.
const TBuiltInTexts* g_texts = nullptr;

// A static inside the function is set up at first use, so the order in which globals are
// initialised does not matter.
QLocale& textLocale()
{
    static QLocale locale = QLocale::system();
    return locale;
}

QString& manualFile()
{
    static QString file;
    return file;
}

} // namespace

void InstallTexts(const TBuiltInTexts* Texts)
{
    g_texts = Texts;
}

QString StoredText(const TBuiltInTexts& Texts, const QString& Key)
{
    QString text = Texts.Stored(Key);
    // Relies on the table's rule that a text with a quote is stored quoted. The outer pair goes
    // first, then doubled quotes shrink: "Add ""%s"" to favorites?" in its outer quotes becomes
    // Add "%s" to favorites?
    if (text.contains(u'"')) {
        text = text.size() >= 2 ? text.mid(1, text.size() - 2) : QString();
        text.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return text;
}

QString GetText(const QString& Key)
{
    return g_texts ? StoredText(*g_texts, Key) : QString();
}

QString PluralForm(const QString& Format, qint64 Count)
{
    const qsizetype bar = Format.indexOf(u'|');
    if (bar < 0)
        return Format;
    // Zero takes the second form, as does a negative count.
    return Count == 1 ? Format.left(bar) : Format.mid(bar + 1);
}

// Works in one pass over Format, so a "%s" inside an argument, such as a file name, is copied and
// not filled in turn.
QString FormatText(const QString& Format, const QStringList& Args)
{
    QString out;
    out.reserve(Format.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < Format.size(); ++i) {
        if (Format[i] == u'%' && i + 1 < Format.size()) {
            if (Format[i + 1] == u's') {
                if (next < Args.size())
                    out += Args[next];
                ++next;
                ++i;
                continue;
            }
            if (Format[i + 1] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
        }
        // Also reached by a "%" at the end or before another character, which stays as written.
        out += Format[i];
    }
    return out;
}

QLocale TextLocale()
{
    return textLocale();
}

void SetTextLocale(const QLocale& Locale)
{
    textLocale() = Locale;
}

QString ManualFile()
{
    return manualFile();
}

void SetManualFile(const QString& FileName)
{
    manualFile() = FileName;
}

QString DateText(TDateTime D)
{
    return DateText(D, QLocale::system(), textLocale());
}

QString SizeText(int Unit, double Bytes)
{
    return GroupedNumber(ScaleSize(Unit, Bytes)) + SizeUnitSuffix(Unit);
}

QString SizeUnitSuffix(int Unit)
{
    if (Unit == 1)
        return u' ' + GetText(QStringLiteral("infoStrKB"));
    if (Unit == 2)
        return u' ' + GetText(QStringLiteral("infoStrMB"));
    return {};
}

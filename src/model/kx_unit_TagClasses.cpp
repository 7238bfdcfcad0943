// kx_unit_TagClasses.cpp: the tag record and the tag/caption list conversions
#include "model/kx_unit_TagClasses.h"
#include "base/kx_unit_StringList.h"
#include "base/kx_unit_TextCompare.h"
#include "model/kx_unit_LibClasses.h"
#include <QLocale>
#include <cmath>

namespace {

// Linear search for the first line whose name matches Key by SameText; -1 when there is none. The
// list conversions below rely on it, so with duplicate names the first line wins.
qsizetype IndexOfKey(const QStringList& Lines, const QString& Key)
{
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        if (SameText(TStringList::NameOf(Lines[i]), Key))
            return i;
    }
    return -1;
}

// Replaces the value of Key's line (its key keeps its spelling) or appends Key=Value.
void PutValue(QStringList& Lines, const QString& Key, const QString& Value)
{
    qsizetype i = IndexOfKey(Lines, Key);
    if (i >= 0)
        Lines[i] = TStringList::NameOf(Lines[i]) + u'=' + Value;
    else
        Lines.append(Key + u'=' + Value);
}

bool IsRecordable(const QString& Value)
{
    // Only the exact text "0" counts as zero here; "0.0" would be recorded.
    return !Value.isEmpty() && Value != u"0";
}

} // namespace

TTagInfo::TTagInfo(TStringList* Captions)
    : Captions(Captions)
{
}

void TTagInfo::SetTag(const QString& Key, const QString& Value)
{
    // An empty or zero value does not erase: a value recorded earlier under Key stays.
    if (!IsRecordable(Value))
        return;
    PutValue(Items, Key, Value);
    // A key without a caption gets itself as caption, "Key=Key", so an existing caption is left
    // alone. Captions may be null, and then nothing is registered.
    if (Captions && Captions->IndexOfName(Key) < 0)
        Captions->Add(Key + u'=' + Key);
}

void TTagInfo::SetTag(const QString& Key, quint8 Value)
{
    // The number overloads all end in the text overload, so a 0 is not recorded. QString::number
    // writes an 8-bit value as digits, not as a character.
    SetTag(Key, QString::number(Value));
}

void TTagInfo::SetTag(const QString& Key, qint8 Value)
{
    SetTag(Key, QString::number(Value));
}

void TTagInfo::SetTag(const QString& Key, quint16 Value)
{
    SetTag(Key, QString::number(Value));
}

void TTagInfo::SetTag(const QString& Key, qint16 Value)
{
    SetTag(Key, QString::number(Value));
}

void TTagInfo::SetTag(const QString& Key, qint32 Value)
{
    SetTag(Key, QString::number(Value));
}

void TTagInfo::SetTag(const QString& Key, quint32 Value)
{
    SetTag(Key, QString::number(Value));
}

void TTagInfo::SetTag(const QString& Key, qint64 Value)
{
    SetTag(Key, QString::number(Value));
}

void TTagInfo::SetTag(const QString& Key, double Value)
{
    SetTag(Key, TagFloatText(Value));
}

QString TTagInfo::Text() const
{
    QString text;
    // The last line gets its line end too; no items give an empty string.
    for (const QString& line : Items)
        text += line + QStringLiteral("\r\n");
    return text;
}

void TTagInfo::SetText(const QString& Text)
{
    Items = SplitTextLines(Text);
    // FLAC sample counts were once stored under "Samples " with a trailing blank.
    for (QString& line : Items) {
        // "Samples" has 7 characters, so the blank stands at index 7: "Samples =44100" becomes
        // "Samples=44100".
        if (line.startsWith(u"Samples =", Qt::CaseInsensitive))
            line.remove(7, 1);
    }
}

QString TagFloatText(double Value)
{
    // The empty text for infinity and NaN is then dropped by SetTag.
    if (!std::isfinite(Value))
        return {};
    if (Value == 0) // also -0, which would otherwise read "-0" and be recorded
        return QStringLiteral("0");
    QLocale locale;
    // Without this, a locale that groups digits could write 12345.5 as "12,345.5".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // 15 significant digits hide binary rounding: 0.1 + 0.2 reads 0.3, with the locale's decimal
    // separator.
    return locale.toString(Value, 'g', 15);
}

void CommonTags(const QStringList& Tags, QStringList& Accumulator)
{
    if (Accumulator.isEmpty()) {
        Accumulator = Tags;
        return;
    }
    QStringList kept;
    for (const QString& line : std::as_const(Accumulator)) {
        qsizetype i = IndexOfKey(Tags, TStringList::NameOf(line));
        // Values must match exactly, including case. The kept line is the accumulator's, so its
        // spelling of the key survives.
        if (i >= 0 && TStringList::ValueOf(Tags[i]) == TStringList::ValueOf(line))
            kept.append(line);
    }
    Accumulator = kept;
}

void MergeTags(const QStringList& Source, QStringList& Target)
{
    for (const QString& line : Source) {
        QString value = TStringList::ValueOf(line);
        // A value in Source replaces the one in Target, but an empty or "0" value leaves Target's
        // as it is.
        if (IsRecordable(value))
            PutValue(Target, TStringList::NameOf(line), value);
    }
}

void TagsToCaptions(const QStringList& Source, QStringList& Target, const TStringList& Captions)
{
    // Cleared before Source is read, so the two must be different lists.
    Target.clear();
    for (const QString& line : Source)
        Target.append(Captions.Values(TStringList::NameOf(line)) + u'=' + TStringList::ValueOf(line));
}

void CaptionsToTags(const QStringList& Source, QStringList& Target, const TStringList& Captions)
{
    QStringList inverted;
    // Inverted once up front, so each line can be looked up by its caption. If two keys share a
    // caption, the first one in Captions is taken.
    InvertCaptions(Captions, inverted);
    Target.clear();
    for (const QString& line : Source) {
        qsizetype i = IndexOfKey(inverted, TStringList::NameOf(line));
        QString key = i >= 0 ? TStringList::ValueOf(inverted[i]) : QString();
        Target.append(key + u'=' + TStringList::ValueOf(line));
    }
}

void CaptionList(const TStringList& Captions, QStringList& Target)
{
    Target.clear();
    for (int i = 0; i < Captions.Count(); ++i)
        Target.append(Captions.ValueFromIndex(i));
}

void InvertCaptions(const TStringList& Captions, QStringList& Target)
{
    Target.clear();
    // Swaps the sides: "Artist=Performer" becomes "Performer=Artist".
    for (int i = 0; i < Captions.Count(); ++i)
        Target.append(Captions.ValueFromIndex(i) + u'=' + Captions.Names(i));
}

TTagInfo& EntryTags(TLibFolderItem& Entry)
{
    // An entry without tags gets an empty record with no caption list, so tags set through it
    // register no captions.
    if (!Entry.Tags())
        Entry.SetTags(std::make_unique<TTagInfo>(nullptr));
    return *Entry.Tags();
}

QString TagValue(const TTagInfo* Tags, QStringView Key)
{
    if (!Tags)
        return {};
    for (const QString& line : Tags->Items) {
        // Compares in place instead of cutting out the name. For "Title=Abc" and key "Title",
        // index 5 must hold the equals sign and the value starts at 6; "Titles=x" fails because an
        // "s" stands there. The size test keeps at() within the line.
        if (line.size() > Key.size() && line.at(Key.size()) == u'='
            && QStringView(line).left(Key.size()).compare(Key, Qt::CaseInsensitive) == 0)
            return line.mid(Key.size() + 1);
    }
    return {};
}

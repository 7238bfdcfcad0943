// kx_unit_Checksum.cpp: the content checksum of an entry, kept as one line of its tag record
#include "model/kx_unit_Checksum.h"
#include "base/kx_unit_DisplayText.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"

namespace {

// Converts a checksum to and from its text form and keeps that text in an entry's tag lines as
// key, equals sign, value. Reading finds the line, cuts off the key and parses the rest, so a line
// that is there but does not parse is told apart from no line at all. Writing goes through the tag
// record's own setter, removal straight to the line list.
constexpr QStringView kXxh3Prefix = u"xxh3-128:";
constexpr QStringView kCrc32Prefix = u"crc32:";

// Lower-case hex digits only: the line is written so, and a value in any other form was not.
bool parseHex(QStringView Digits, quint64& Value)
{
    Value = 0;
    for (const QChar c : Digits) {
        const char16_t u = c.unicode();
        const int digit = u >= u'0' && u <= u'9' ? u - u'0' : u >= u'a' && u <= u'f' ? u - u'a' + 10 : -1;
        if (digit < 0)
            return false;
        // Each digit shifts in four bits: "1f" gives 1, then 16 + 15 = 31. Callers pass at most 16
        // digits, which just fill the 64 bits.
        Value = Value << 4 | quint64(digit);
    }
    return true;
}

qsizetype lineOf(const TLibFolderItem& Entry)
{
    if (!Entry.Tags())
        return -1;
    const QStringList& items = Entry.Tags()->Items;
    const QStringView key(kChecksumKey);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString& line = items[i];
        // The length test comes first, so the character after the key exists. Requiring "=" there
        // keeps a longer key that merely begins with this one from matching.
        if (line.size() > key.size() && line[key.size()] == u'='
            && QStringView(line).left(key.size()).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString TChecksum::Text() const
{
    switch (Kind) {
    case TChecksumKind::Xxh3_128:
        // Zero padding keeps the length fixed, which parsing insists on: a Low of 1 is written as
        // fifteen zeros and a 1.
        return kXxh3Prefix.toString()
            + QStringLiteral("%1%2").arg(High, 16, 16, QChar(u'0')).arg(Low, 16, 16, QChar(u'0'));
    case TChecksumKind::Crc32:
        return kCrc32Prefix.toString() + QStringLiteral("%1").arg(Low, 8, 16, QChar(u'0'));
    case TChecksumKind::None:
        break;
    }
    return QString();
}

TChecksum ParseChecksum(QStringView Text)
{
    TChecksum result;
    if (Text.startsWith(kXxh3Prefix) && Text.size() == kXxh3Prefix.size() + 32) {
        const QStringView digits = Text.mid(kXxh3Prefix.size());
        if (parseHex(digits.left(16), result.High) && parseHex(digits.mid(16), result.Low))
            result.Kind = TChecksumKind::Xxh3_128;
    } else if (Text.startsWith(kCrc32Prefix) && Text.size() == kCrc32Prefix.size() + 8) {
        if (parseHex(Text.mid(kCrc32Prefix.size()), result.Low))
            result.Kind = TChecksumKind::Crc32;
    }
    // High may already be filled when a bad digit turns up in Low; clearing both makes every
    // rejected text equal to a default checksum.
    if (result.Kind == TChecksumKind::None)
        result = {};
    return result;
}

TEntryChecksum ReadEntryChecksum(const TLibFolderItem& Entry)
{
    const qsizetype line = lineOf(Entry);
    if (line < 0)
        return {};
    const QString& text = Entry.Tags()->Items[line];
    const TChecksum value = ParseChecksum(QStringView(text).mid(QStringView(kChecksumKey).size() + 1)); // after "="
    if (value.Kind == TChecksumKind::None)
        return { TChecksumState::Malformed, {} };
    return { TChecksumState::Present, value };
}

void SetEntryChecksum(TLibFolderItem& Entry, const TChecksum& Value, TStringList* Captions)
{
    TTagInfo& tags = EntryTags(Entry);
    TStringList* before = tags.Captions;
    // The caller's caption list is lent to the record for this one call, then the previous pointer
    // is put back.
    tags.Captions = Captions;
    tags.SetTag(QString::fromUtf16(kChecksumKey), Value.Text());
    tags.Captions = before;
}

void RemoveEntryChecksum(TLibFolderItem& Entry)
{
    const qsizetype line = lineOf(Entry);
    if (line >= 0)
        Entry.Tags()->Items.removeAt(line);
}

bool IsContentEntry(const TLibFolderItem& Entry)
{
    if (!Entry.IsFolder)
        return true;
    return IsArchiveName(Entry.Name()) && EntryFolder(&Entry) != Entry.Parent;
}

// kx_tagAPEtag.cpp: APE tag (versions 1 and 2) at the end of a file
#include "tags/kx_tagAPEtag.h"
#include "base/kx_unit_ByteReader.h"
#include "platform/kx_unit_Text8.h"
#include "tags/kx_tagID3v1.h"
#include "tags/kx_unit_TagIO.h"
#include <QIODevice>

namespace {

// Finds an APE footer at the end of the file, stepping back over an ID3v1 block if there is one,
// and fills the text fields from the items before it. Read takes version, size and item count from
// the footer, readItems walks the items forward, and offer stores those with a known key. Version
// has to be set before the walk, because offer chooses the text decoding by it.
constexpr qint64 kFooterSize = 32;
// A value keeps its first bytes only; the fields read here are short texts, and cover art
// or other binary items must not be loaded.
constexpr qint64 kMaxValue = 250;
// Keys are 2 to 255 characters with their terminating zero.
constexpr qint64 kMaxKey = 256;
// Real tags hold tens of items; the footer's count is outside input.
constexpr uint32_t kMaxItems = 10000;

// Gives the six payload bits of a 10xxxxxx byte, so 0xA9 yields 0x29, or -1 for another byte or
// the end of the input.
int continuation(QByteArrayView Bytes, qsizetype At)
{
    if (At >= Bytes.size())
        return -1;
    const auto b = uint8_t(Bytes[At]);
    return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
}

} // namespace

QString DecodeUTF8(QByteArrayView Bytes)
{
    QString out;
    out.reserve(Bytes.size());
    qsizetype i = 0;
    while (i < Bytes.size()) {
        const auto c = uint8_t(Bytes[i]);
        int extra = 0;
        char32_t code = 0;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            break;
        }
        // Each step adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
        for (int k = 1; k <= extra; ++k) {
            const int bits = continuation(Bytes, i + k);
            // A value cut at kMaxValue may end inside a character; the text before it is kept.
            if (bits < 0)
                return out;
            code = (code << 6) | char32_t(bits);
        }
        // Four bytes can encode more than Unicode holds, and surrogates are no characters of their
        // own.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            break;
        const char32_t one[1] = { code };
        out.append(QString::fromUcs4(one, 1));
        i += 1 + extra;
    }
    return out;
}

bool TAPEtag::Read(const QString& FileName)
{
    Reset();
    return ReadTagFile(FileName, [this](QIODevice& d) { return Read(d); });
}

bool TAPEtag::Read(QIODevice& Device)
{
    Reset();
    const qint64 length = Device.size();
    if (length < kID3v1Size)
        return false;
    const qint64 shift = ReadAt(Device, length - kID3v1Size, 3) == "TAG" ? kID3v1Size : 0;
    const qint64 tagEnd = length - shift;
    const QByteArray footer = ReadAt(Device, tagEnd - kFooterSize, kFooterSize);
    if (footer.size() < kFooterSize)
        return false;
    // A file without a tag is still a successful read; Exists stays false.
    if (!footer.startsWith("APETAGEX"))
        return true;

    Exists = true;
    Version = int32_t(PeekU32LE(footer, 8));
    Size = int32_t(PeekU32LE(footer, 12));
    // The size is read again as unsigned, so a huge one puts the start below zero and the items
    // are skipped. In a 1000-byte file without ID3v1, size 232 puts the items at 768 to 968.
    const qint64 itemsBegin = tagEnd - qint64(PeekU32LE(footer, 12));
    if (itemsBegin >= 0)
        readItems(Device, itemsBegin, tagEnd - kFooterSize, PeekU32LE(footer, 16));
    return true;
}

void TAPEtag::readItems(QIODevice& Device, qint64 Begin, qint64 End, uint32_t Count)
{
    qint64 pos = Begin;
    for (uint32_t n = 0; n < Count && n < kMaxItems && pos < End; ++n) {
        const QByteArray head = ReadAt(Device, pos, 8 + kMaxKey);
        // An item is a 4-byte value size, 4 flag bytes, the key, a zero and the value. For "Title"
        // the zero is at 13 and the value starts at pos + 14.
        const qsizetype nul = head.indexOf('\0', 8);
        if (head.size() < 9 || nul < 0)
            return;
        const qint64 valueSize = PeekU32LE(head, 0);
        const qint64 valuePos = pos + nul + 1;
        if (valueSize > End - valuePos)
            return; // the value would run into the footer
        const QByteArray value = ReadAt(Device, valuePos, std::min(valueSize, kMaxValue));
        offer(TrimControls(QByteArrayView(head).sliced(8, nul - 8)), TrimControls(QByteArrayView(value)));
        // Moves by the full size, not by the bytes read, or a long value's rest would be taken for
        // items.
        pos = valuePos + valueSize;
    }
}

void TAPEtag::offer(QByteArrayView Key, QByteArrayView Value)
{
    const QString key = QString::fromLatin1(Key);
    const auto is = [&key](const char* Name) { return key.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
    QString* field = is("Title") ? &Title
        : is("Artist")           ? &Artist
        : is("Album")            ? &Album
        : is("Year")             ? &Year
        : is("Genre")            ? &Genre
        : is("Comment")          ? &Comment
        : is("Copyright")        ? &Copyright
                                 : nullptr;
    // Version 1000 holds 8-bit text, later ones UTF-8.
    const QString text = Version > 1000 ? DecodeUTF8(Value) : DecodeText8(Value);
    if (field)
        *field = text;
    else if (is("Track"))
        Track = uint8_t(LeadingNumber(text));
}

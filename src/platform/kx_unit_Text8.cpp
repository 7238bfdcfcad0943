// kx_unit_Text8.cpp: UTF-8 / Windows-1252 decoding
#include "platform/kx_unit_Text8.h"
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; undefined places stay as their C1 code.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
    0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString DecodeWindows1252(QByteArrayView Bytes)
{
    QString out(Bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < Bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(Bytes[i]);
        d[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

QString DecodeText8(QByteArrayView Bytes)
{
    bool ascii = true;
    for (char c : Bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(Bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(Bytes);
    return utf8.hasError() ? DecodeWindows1252(Bytes) : text;
}

QByteArray EncodeText8(const QString& Text)
{
    return Text.toUtf8();
}

void AppendText8(QByteArray& Bytes, QStringView Text)
{
    const qsizetype size = Bytes.size();
    // Nearly every text of a library is ASCII: its bytes are its UTF-16 units, copied in one
    // pass; the encoder only runs from the first unit that is not.
    Bytes.resize(size + Text.size());
    char* out = Bytes.data() + size;
    qsizetype ascii = 0;
    for (const QChar c : Text) {
        if (c.unicode() >= 0x80)
            break;
        out[ascii++] = char(c.unicode());
    }
    if (ascii == Text.size())
        return;
    const QStringView rest = Text.sliced(ascii);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    Bytes.resize(size + ascii + utf8.requiredSpace(rest.size()));
    char* end = utf8.appendToBuffer(Bytes.data() + size + ascii, rest);
    Bytes.resize(end - Bytes.constData());
}

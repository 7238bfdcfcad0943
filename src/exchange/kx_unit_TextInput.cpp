// kx_unit_TextInput.cpp: blocks of a text file decoded into records
#include "exchange/kx_unit_TextInput.h"
#include "base/kx_unit_Error.h"
#include "lang/kx_unit_Texts.h"
#include "platform/kx_unit_Text8.h"
#include <algorithm>

namespace {

constexpr qint64 kBlockBytes = 1 << 20;

// The bytes at the end of Bytes that start a UTF-8 sequence the next bytes complete.
qsizetype incompleteUtf8Tail(QByteArrayView Bytes)
{
    for (qsizetype back = 1; back <= 3 && back <= Bytes.size(); ++back) {
        const auto b = static_cast<unsigned char>(Bytes[Bytes.size() - back]);
        if ((b & 0xC0) == 0x80)
            continue;
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace

TTextInput::TTextInput(const QString& FileName, const QString& Qualifier)
    : m_file(FileName)
    , m_records(Qualifier)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw EKavorex(FormatText(GetText(QStringLiteral("errFNF")), { FileName }));
    struct TMark
    {
        QByteArrayView Bytes;
        QStringConverter::Encoding Encoding;
    };
    static const TMark marks[] = { { "\xEF\xBB\xBF", QStringConverter::Utf8 },
        { "\xFF\xFE", QStringConverter::Utf16LE }, { "\xFE\xFF", QStringConverter::Utf16BE } };
    const QByteArray start = m_file.peek(3);
    const auto mark = std::find_if(
        std::cbegin(marks), std::cend(marks), [&start](const TMark& Mark) { return start.startsWith(Mark.Bytes); });
    if (mark != std::cend(marks)) {
        m_encoding = mark->Encoding;
        m_file.skip(mark->Bytes.size());
    } else {
        m_windows1252 = !validUtf8();
    }
    m_decoder = QStringDecoder(m_encoding);
}

QByteArray TTextInput::readBlock()
{
    QByteArray block = m_file.read(kBlockBytes);
    if (m_file.error() != QFileDevice::NoError)
        throw EKavorex(m_file.errorString());
    return block;
}

// A first pass over the file: one invalid byte anywhere makes all of it Windows-1252, as
// when the file is decoded whole.
bool TTextInput::validUtf8()
{
    QByteArray pending;
    for (QByteArray block = readBlock(); !block.isEmpty(); block = readBlock()) {
        pending += block;
        const qsizetype whole = pending.size() - incompleteUtf8Tail(pending);
        if (!QByteArrayView(pending).first(whole).isValidUtf8())
            break;
        pending.remove(0, whole);
    }
    const bool valid = pending.isEmpty() && m_file.atEnd();
    if (!m_file.seek(0))
        throw EKavorex(m_file.errorString());
    return valid;
}

qsizetype TTextInput::wholeCharacters(QByteArrayView Bytes) const
{
    if (m_encoding == QStringConverter::Utf8)
        return Bytes.size() - incompleteUtf8Tail(Bytes);
    return Bytes.size() - Bytes.size() % 2;
}

void TTextInput::decodeNextBlock()
{
    const QByteArray block = readBlock();
    m_end = block.isEmpty();
    if (m_windows1252) {
        m_records.Append(DecodeWindows1252(block));
    } else if (!m_end) {
        // A character cut by the block's end waits for the next block.
        m_pending += block;
        const qsizetype whole = wholeCharacters(m_pending);
        m_records.Append(QString(m_decoder(QByteArrayView(m_pending).first(whole))));
        m_pending.remove(0, whole);
    } else if (m_encoding != QStringConverter::Utf8 && !m_pending.isEmpty()) {
        // An odd last byte of UTF-16 gives a replacement character, as a text decoded whole does.
        m_records.Append(QString(QChar::ReplacementCharacter));
    } else if (!m_pending.isEmpty()) {
        // So does each byte of a UTF-8 character cut by the end of the file.
        QStringDecoder last(m_encoding, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        m_records.Append(QString(last(m_pending)));
    }
    if (m_end)
        m_records.Finish();
}

bool TTextInput::Next(QStringView& Record)
{
    while (!m_records.Next(Record)) {
        if (m_end)
            return false;
        decodeNextBlock();
    }
    return true;
}

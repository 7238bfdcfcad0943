// kx_unit_TagIO.cpp: small helpers the tag readers share
#include "tags/kx_unit_TagIO.h"
#include "platform/kx_unit_RegularFile.h"
#include <QFile>

// Shared steps for tag readers: open a file and hand it to a callback, then cut raw fields down to
// their text. The byte trimmers and UpToNul return views into the caller's buffer and copy
// nothing, so that buffer must outlive the result.
bool ReadTagFile(const QString& FileName, const std::function<bool(QIODevice&)>& Read)
{
    QFile file;
    if (!OpenRegularFile(file, FileName))
        return false;
    return Read(file);
}

namespace {
bool isControl(char c)
{
    // char may be signed, so without the cast bytes from 0x80 up, as in UTF-8 text, would compare
    // as negative and be trimmed.
    return static_cast<unsigned char>(c) <= 0x20;
}
} // namespace

QByteArrayView TrimTrailingControls(QByteArrayView Bytes)
{
    qsizetype end = Bytes.size();
    while (end > 0 && isControl(Bytes[end - 1]))
        --end;
    return Bytes.first(end);
}

QByteArrayView TrimControls(QByteArrayView Bytes)
{
    Bytes = TrimTrailingControls(Bytes);
    qsizetype begin = 0;
    while (begin < Bytes.size() && isControl(Bytes[begin]))
        ++begin;
    return Bytes.sliced(begin);
}

QString TrimControls(const QString& Text)
{
    qsizetype begin = 0;
    qsizetype end = Text.size();
    while (end > 0 && Text[end - 1].unicode() <= 0x20)
        --end;
    while (begin < end && Text[begin].unicode() <= 0x20)
        ++begin;
    return Text.mid(begin, end - begin);
}

QByteArrayView UpToNul(QByteArrayView Bytes)
{
    qsizetype nul = Bytes.indexOf('\0');
    return nul < 0 ? Bytes : Bytes.first(nul);
}

int LeadingNumber(const QString& Text)
{
    qsizetype slash = Text.indexOf(QLatin1Char('/'));
    bool ok = false;
    // toInt clears ok on an empty or out-of-range part, so "/12" gives 0.
    int n = (slash < 0 ? Text : Text.left(slash)).toInt(&ok);
    return ok ? n : 0;
}

QString MonoStereoName(uint8_t ChannelModeID)
{
    switch (ChannelModeID) {
    case 1:
        return QStringLiteral("Mono");
    case 2:
        return QStringLiteral("Stereo");
    default:
        return QStringLiteral("Unknown");
    }
}

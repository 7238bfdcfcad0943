// kx_unit_TagText.cpp: small text rules shared by the audio readers
#include "kx_unit_TagText.h"

// Trims text and names channel modes. The two scans in TrimBlanks stop at each other, so blank or
// empty text ends with begin == end and an empty result.
QString TrimBlanks(const QString& Text)
{
    qsizetype begin = 0;
    qsizetype end = Text.size();
    while (begin < end && Text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && Text[end - 1].unicode() <= ' ')
        --end;
    return Text.mid(begin, end - begin);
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

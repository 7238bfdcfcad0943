// kx_unit_TagText.h: small text rules shared by the audio readers
#pragma once
#include <QString>
#include <cstdint>

// Trims every character up to the blank (blanks, control characters and the zero units
// that fixed-width fields carry) at both ends.
QString TrimBlanks(const QString& Text);
// "Unknown", "Mono", "Stereo" for a channel mode id of 0, 1, 2 (any other id is unknown).
QString MonoStereoName(uint8_t ChannelModeID);

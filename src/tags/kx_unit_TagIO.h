// kx_unit_TagIO.h: small helpers the tag readers share
#pragma once
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>

class QIODevice;

// Opens FileName read-only and runs Read on it; false when the file cannot be opened.
bool ReadTagFile(const QString& FileName, const std::function<bool(QIODevice&)>& Read);

// Drop every byte (or character) up to 0x20 - blanks, control characters, NUL - from the
// end, or from both ends.
QByteArrayView TrimTrailingControls(QByteArrayView Bytes);
QByteArrayView TrimControls(QByteArrayView Bytes);
QString TrimControls(const QString& Text);

// The bytes before the first NUL (fixed-size fields padded with zeros, or with junk after one).
QByteArrayView UpToNul(QByteArrayView Bytes);

// The number before the first "/" ("3/12" gives 3, "7" gives 7); 0 when that is not an integer.
int LeadingNumber(const QString& Text);

// "Unknown", "Mono", "Stereo" for a channel mode id of 0, 1, 2 (any other id is unknown).
QString MonoStereoName(uint8_t ChannelModeID);

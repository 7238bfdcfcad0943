// kx_testMedia.h: media files made at test time with ffmpeg, and what ffprobe reports of them
#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Runs ffmpeg (quiet, overwriting) with Arguments, the last of which is the output file; false
// with a warning when ffmpeg is missing or fails.
bool MakeMedia(const QStringList& Arguments);
// ffprobe's "format" object with a "streams" array beside it; empty when ffprobe fails.
QJsonObject ProbeMedia(const QString& FileName);
// The first stream of that codec_type ("audio", "video") in a ProbeMedia result; empty when none.
QJsonObject ProbeStream(const QJsonObject& Probe, const QString& Type);

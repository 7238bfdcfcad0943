// kx_testAudio.h: byte-built audio fixtures and the manifest of the real audio files
#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Runs a reader's Read(QIODevice&) over bytes in memory.
template <typename TReader> bool ReadBytes(TReader& Reader, QByteArray Bytes)
{
    QBuffer buffer(&Bytes);
    buffer.open(QIODevice::ReadOnly);
    return Reader.Read(buffer);
}

// A 128-byte ID3v1 block; fields are zero-padded, and a Track above 0 gives the ID3v1.1 layout.
QByteArray ID3v1Block(const QByteArray& Title, const QByteArray& Artist, const QByteArray& Album,
    const QByteArray& Year, const QByteArray& Comment, int Track, int Genre);

// An ID3v2 frame of version 2, 3 or 4 (4: sync-safe size). Data includes the encoding byte.
QByteArray ID3v2Frame(int Version, const QByteArray& Id, const QByteArray& Data, int Flags = 0);
// An ID3v2 tag: header with the sync-safe size of Body (plus padding zeros), then Body.
QByteArray ID3v2Tag(int Version, const QByteArray& Body, int Flags = 0, int Padding = 0);
// 16-bit text with a byte-order mark: UTF-16LE (FF FE) or UTF-16BE (FE FF).
QByteArray Utf16(const QString& Text, bool BigEndian = false);

using TAPEItems = QList<QPair<QByteArray, QByteArray>>;
// An APE tag: items then the 32-byte footer (no header).
QByteArray APETag(int Version, const TAPEItems& Items);

// Count MPEG frames of FrameLength bytes, each starting with Header and zeros after it.
QByteArray MpegFrames(const QByteArray& Header, int FrameLength, int Count);

// The real audio files: file name -> column -> value, empty when the folder is absent.
QHash<QString, QHash<QString, QString>> AudioManifest();
QString AudioFixture(const QString& Name);

// Numbers as the file formats store them.
QByteArray LE16(quint16 Value);
QByteArray LE32(quint32 Value);
QByteArray BE32(quint32 Value);

class TTagInfo;
using TFillRoutine = bool (*)(const QString&, TTagInfo&);
// Runs a handler's fill routine on Bytes written to a temporary file: the lines it recorded,
// and in Result what it returned.
QStringList FillFromBytes(TFillRoutine Fill, const QByteArray& Bytes, bool& Result);

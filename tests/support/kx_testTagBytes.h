// kx_testTagBytes.h: building audio file bytes in tests and reading them through a buffer
#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <cstdint>

QByteArray LE16(uint16_t Value);
QByteArray LE32(uint32_t Value);
QByteArray BE32(uint32_t Value);
// A version 2.3 ID3v2 tag holding one title frame, then Padding zero bytes.
QByteArray ID3v2TagBytes(const QString& Title, int Padding = 0);
// A 128-byte ID3v1.1 block with a title and track number.
QByteArray ID3v1TagBytes(const QString& Title, uint8_t Track = 0);

// Runs a reader's Read(QIODevice&) over bytes held in memory.
template <typename TReader> bool ReadFromBytes(TReader& Reader, const QByteArray& Bytes)
{
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    return Reader.Read(buffer);
}

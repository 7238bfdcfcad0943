// kx_fuzzReader.h: runs a file-format reader over the fuzzer's bytes
#pragma once
#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Reads Data with a fresh TReader through Read(QIODevice&), then hands it to Use so the values
// derived from what was read get computed too.
template <typename TReader, typename TUse> int FuzzReader(const uint8_t* Data, size_t Size, TUse Use)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader;
    reader.Read(buffer);
    Use(reader);
    return 0;
}

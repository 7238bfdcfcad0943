// kx_fuzz_rarHeaders.cpp: the RAR 4 / RAR 5 header walker on arbitrary bytes
#include "archives/kx_unit_RarHeaders.h"
#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TRarHeaderWalker walker;
    // Unsigned, so the sum wraps: it only makes every value be read.
    quint64 total = 0;
    if (walker.Open(buffer) == TRarHeaderWalker::TOpen::Opened) {
        TRarFileHeader header;
        // The walker ends by itself: every header moves it forward.
        while (walker.Next(header) == 0)
            total += quint64(header.Name.size()) + header.UnpackedSize + header.FileCRC + walker.DataComplete();
    }
    static volatile quint64 sink;
    sink = total;
    return 0;
}

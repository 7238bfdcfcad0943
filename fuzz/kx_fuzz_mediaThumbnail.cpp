// kx_fuzz_mediaThumbnail.cpp: libFuzzer entry point of the thumbnail path: embedded preview, else the decode
#include "kx_fuzzFile.h"
#include "media/kx_mediaImage.h"
#include "media/kx_mediaThumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TImageInfo info;
    info.Read(FuzzFile(QStringLiteral("input.jpg"), Data, Size), true);
    const QByteArray encoded
        = info.Preview.isEmpty() ? QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)) : info.Preview;
    MakeThumbnail(encoded, info.Orientation);
    return 0;
}

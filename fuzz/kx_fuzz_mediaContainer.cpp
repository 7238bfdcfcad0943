// kx_fuzz_mediaContainer.cpp: libFuzzer entry point of the container reader (MediaInfo)
#include "kx_fuzzReader.h"
#include "media/kx_mediaContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TMediaContainer>(Data, Size, [](const TMediaContainer&) {});
}

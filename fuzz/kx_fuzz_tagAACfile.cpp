// kx_fuzz_tagAACfile.cpp: libFuzzer entry point of the AAC reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagAACfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TAACfile>(Data, Size, [](const TAACfile& R) {
        (void)R.Duration(), (void)R.MPEGVersionName(), (void)R.ProfileName(), (void)R.BitRateTypeName();
    });
}

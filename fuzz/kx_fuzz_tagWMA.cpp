// kx_fuzz_tagWMA.cpp: libFuzzer entry point of the WMA reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagWMA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TWMAfile>(Data, Size, [](const TWMAfile& R) { (void)R.ChannelModeName(); });
}

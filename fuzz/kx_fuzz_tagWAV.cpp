// kx_fuzz_tagWAV.cpp: libFuzzer entry point of the WAV reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagWAV.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TWAVfile>(Data, Size, [](const TWAVfile& R) { (void)R.Duration(), (void)R.ChannelModeName(); });
}

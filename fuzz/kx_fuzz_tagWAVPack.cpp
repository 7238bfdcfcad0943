// kx_fuzz_tagWAVPack.cpp: libFuzzer entry point of the WavPack reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagWAVPack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TWAVPackfile>(Data, Size, [](const TWAVPackfile&) {});
}

// kx_fuzz_tagTwinVQ.cpp: libFuzzer entry point of the TwinVQ reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagTwinVQ.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TTwinVQ>(Data, Size, [](const TTwinVQ& R) { (void)R.ChannelModeName(); });
}

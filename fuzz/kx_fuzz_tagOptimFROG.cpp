// kx_fuzz_tagOptimFROG.cpp: libFuzzer entry point of the OptimFROG reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagOptimFROG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TOptimFrog>(Data, Size, [](const TOptimFrog& R) {
        (void)R.EncoderVersion(), (void)R.Bits(), (void)R.Samples(), (void)R.Duration(), (void)R.ChannelModeName();
    });
}

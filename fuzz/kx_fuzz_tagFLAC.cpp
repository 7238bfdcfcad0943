// kx_fuzz_tagFLAC.cpp: libFuzzer entry point of the FLAC reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagFLAC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TFLACfile>(Data, Size, [](const TFLACfile& R) { (void)R.Duration(); });
}

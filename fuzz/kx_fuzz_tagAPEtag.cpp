// kx_fuzz_tagAPEtag.cpp: libFuzzer entry point of the APE tag reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagAPEtag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TAPEtag>(Data, Size, [](const TAPEtag& R) { (void)R.Title.size(); });
}

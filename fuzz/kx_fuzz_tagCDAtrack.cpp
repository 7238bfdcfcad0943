// kx_fuzz_tagCDAtrack.cpp: libFuzzer entry point of the CD audio track reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagCDAtrack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TCDAtrack>(Data, Size, [](const TCDAtrack& R) { (void)R.Title.size(); });
}

// kx_fuzz_tagID3v2.cpp: libFuzzer entry point of the ID3v2 reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagID3v2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TID3v2>(Data, Size, [](const TID3v2& R) { (void)R.Title.size(); });
}

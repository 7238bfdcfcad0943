// kx_fuzz_tagID3v1.cpp: libFuzzer entry point of the ID3v1 reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagID3v1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TID3v1>(Data, Size, [](const TID3v1& R) { (void)R.GenreName(); });
}

// kx_fuzz_tagMP3Stream.cpp: libFuzzer entry point of the MP3 frame reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagMP3Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TMP3Stream>(Data, Size, [](const TMP3Stream&) {});
}

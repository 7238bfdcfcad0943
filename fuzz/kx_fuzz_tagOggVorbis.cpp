// kx_fuzz_tagOggVorbis.cpp: libFuzzer entry point of the Ogg Vorbis reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagOggVorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TOggVorbis>(
        Data, Size, [](const TOggVorbis& R) { (void)R.Duration(), (void)R.BitRate(), (void)R.ChannelModeName(); });
}

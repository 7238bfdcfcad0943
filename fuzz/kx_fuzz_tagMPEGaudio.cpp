// kx_fuzz_tagMPEGaudio.cpp: libFuzzer entry point of the MPEG audio reader
#include "kx_fuzzReader.h"
#include "tags/kx_tagMPEGaudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    return FuzzReader<TMPEGaudio>(Data, Size, [](const TMPEGaudio& R) {
        (void)R.BitRate(), (void)R.Duration(), (void)R.FrameCount(), (void)R.EncoderName(), (void)R.VersionName(),
            (void)R.LayerName(), (void)R.ChannelModeName(), (void)R.EmphasisName();
    });
}

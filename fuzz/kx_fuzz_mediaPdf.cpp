// kx_fuzz_mediaPdf.cpp: libFuzzer entry point of the PDF reader
#include "kx_fuzzFile.h"
#include "media/kx_mediaPdf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TPdfInfo info;
    info.Read(FuzzFile(QStringLiteral("input.pdf"), Data, Size));
    return 0;
}

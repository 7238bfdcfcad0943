// kx_fuzz_mediaImage.cpp: libFuzzer entry point of the Images handler's metadata path (exiv2)
#include "handlers/kx_unit_TagFill.h"
#include "kx_fuzzFile.h"
#include "model/kx_unit_TagClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TTagInfo tags(nullptr);
    FillImage(FuzzFile(QStringLiteral("input.jpg"), Data, Size), tags);
    return 0;
}

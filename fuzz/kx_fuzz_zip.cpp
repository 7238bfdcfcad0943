// kx_fuzz_zip.cpp: the ZIP reader on arbitrary bytes (central directory and local-header walk)
#include "archives/kx_comp_archZIP.h"
#include "kx_fuzzFile.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString path = FuzzFile(QStringLiteral("archive.zip"), Data, Size);
    TZip zip;
    // Unsigned, so the sum wraps: it only makes every value be read, and a damaged archive
    // may declare any size.
    quint64 total = 0;
    zip.OnDirUpdate = [&](TZip& z) {
        for (int i = 0; i < z.Count(); ++i)
            total += quint64(z.Entries(i).FileName.size()) + quint64(z.Entries(i).UncompressedSize);
    };
    try {
        zip.SetZipFilename(path);
    } catch (const EZipError&) {
    }
    static volatile quint64 sink;
    sink = total;
    return 0;
}

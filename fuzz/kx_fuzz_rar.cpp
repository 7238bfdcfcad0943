// kx_fuzz_rar.cpp: the RAR reader and its libarchive substitute on arbitrary bytes
#include "archives/kx_comp_archRAR.h"
#include "kx_fuzzFile.h"
#include <cstddef>
#include <cstdint>

// Writes the input to a file and runs TRAR over it, summing string lengths in the callbacks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString path = FuzzFile(QStringLiteral("archive.rar"), Data, Size);
    // Shared by all runs; callbacks capture this run's total, so they are set again before
    // Execute.
    static TRAR rar;
    rar.FileName = path;
    qint64 total = 0;
    rar.OnFileProcessing = [&](TRAR&, const RarHeaderInfo& H, int32_t) { total += H.MemberName.size(); };
    rar.OnError = [&](TRAR&, const QString& Key, int32_t) { total += Key.size(); };
    try {
        rar.Execute();
    } catch (const ERarOpenError&) {
    }
    return total == -1;
}

// kx_fuzz_archLister.cpp: the 7z, tar and ISO listing (libarchive, read block by block) on arbitrary bytes
#include "archives/kx_comp_archLister.h"
#include "kx_fuzzFile.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString path = FuzzFile(QStringLiteral("archive.tar.gz"), Data, Size);
    TArchiveLister lister;
    quint64 total = 0;
    lister.OnMember
        = [&](TArchiveLister&, const TArchiveMember& M) { total += quint64(M.Name.size()) + quint64(M.Size); };
    lister.List(path, nullptr);
    static volatile quint64 sink;
    sink = total;
    return 0;
}

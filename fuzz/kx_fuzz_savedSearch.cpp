// kx_fuzz_savedSearch.cpp: a saved search read into criteria, then saved into the same file
#include "kx_fuzzFile.h"
#include "search/kx_unit_SavedSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString path = FuzzFile(QStringLiteral("search.kxs"), Data, Size);
    TSearchCriteria criteria;
    if (!LoadSearchFile(path, criteria))
        return 0;
    // Saving keeps the file's other sections and keys, so the writer sees them too.
    if (SaveSearchFile(path, criteria)) {
        TSearchCriteria again;
        LoadSearchFile(path, again);
    }
    return 0;
}

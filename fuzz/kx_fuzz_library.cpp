// kx_fuzz_library.cpp: the library loader on arbitrary file bytes, opened and then imported
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "kx_fuzzFile.h"
#include "model/kx_unit_LibFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QString path = FuzzFile(QStringLiteral("library.kxc"), Data, Size);
    // A fresh state per run: settings, global lists and library start empty every time.
    TSession g;
    // The import lands on what the open left, so links also resolve against earlier folders.
    // Damage the checksums show is loaded up to where it starts, as the window offers.
    for (const bool import : { false, true }) {
        TLoadOptions options = g.LoadOptions(*g.Library);
        try {
            LoadLibrary(*g.Library, path, import, options);
        } catch (const ELibDamaged& damage) {
            options.ReadUpTo = damage.DamagedFrom;
            try {
                LoadLibrary(*g.Library, path, import, options);
            } catch (const EKavorex&) {
            }
        } catch (const EKavorex&) {
        }
    }
    return 0;
}

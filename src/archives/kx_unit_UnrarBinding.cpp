// kx_unit_UnrarBinding.cpp: loads libunrar.so by name, else binds the substitute
#include "archives/kx_unit_UnrarBinding.h"
#include "archives/kx_unit_UnrarSubstitute.h"
#include <dlfcn.h>

namespace {

// Debian's package installs the library under its SONAME only.
const char* const kLibraryNames[] = { "libunrar.so", "libunrar.so.5" };

// Keeps one process-wide table of entry points behind a user count. The first acquire tries the
// library names in turn and copies in the substitute's table when none will do; later acquires get
// a reference to the same table. The last release unloads the module and empties the table, so a
// reference must not be used after its own release.
struct Binding
{
    int Users = 0;
    void* Module = nullptr; // dlopen handle of the system library; null with the substitute
    TUnrarApi Api;
};

Binding& binding()
{
    static Binding b;
    return b;
}

template <typename F> void lookUp(void* Module, const char* Name, F& Target)
{
    Target = reinterpret_cast<F>(dlsym(Module, Name));
}

bool loadSystemLibrary(Binding& B)
{
    for (const char* name : kLibraryNames) {
        void* module = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!module)
            continue;
        TUnrarApi api;
        lookUp(module, "RAROpenArchive", api.RAROpenArchive);
        lookUp(module, "RAROpenArchiveEx", api.RAROpenArchiveEx);
        lookUp(module, "RARCloseArchive", api.RARCloseArchive);
        lookUp(module, "RARReadHeader", api.RARReadHeader);
        lookUp(module, "RARReadHeaderEx", api.RARReadHeaderEx);
        lookUp(module, "RARProcessFile", api.RARProcessFile);
        lookUp(module, "RARSetCallback", api.RARSetCallback);
        lookUp(module, "RARSetChangeVolProc", api.RARSetChangeVolProc);
        lookUp(module, "RARSetProcessDataProc", api.RARSetProcessDataProc);
        lookUp(module, "RARSetPassword", api.RARSetPassword);
        lookUp(module, "RARGetDllVersion", api.RARGetDllVersion);
        // RAROpenArchiveEx, RARReadHeaderEx and the two Proc setters are not required here and may
        // stay null, so callers must test them before use.
        if (api.Loaded()) {
            B.Module = module;
            B.Api = api;
            return true;
        }
        dlclose(module);
    }
    return false;
}

} // namespace

const TUnrarApi& AcquireUnrarLibrary()
{
    Binding& b = binding();
    // The caller is counted even when loading fails, since the substitute needs a matching release
    // too.
    if (b.Users++ == 0 && !loadSystemLibrary(b))
        b.Api = UnrarSubstitute();
    return b.Api;
}

void ReleaseUnrarLibrary()
{
    Binding& b = binding();
    // A release without an acquire is ignored, which keeps the count from going below zero.
    if (b.Users == 0 || --b.Users > 0)
        return;
    if (b.Module)
        dlclose(b.Module);
    b.Module = nullptr;
    b.Api = TUnrarApi();
}

TUnrarSource UnrarLibrarySource()
{
    return binding().Module ? TUnrarSource::System : TUnrarSource::Substitute;
}

// kx_unit_UnrarBinding.h: the process-wide binding of the UnRAR entry points
#pragma once
#include "archives/kx_unit_UnrarApi.h"

enum class TUnrarSource { System, Substitute };

// The system's libunrar.so when it is present with every listing entry point, else the
// built-in substitute. Shared by all RAR readers and counted: the system library is unloaded
// when the last reader releases it.
const TUnrarApi& AcquireUnrarLibrary();
void ReleaseUnrarLibrary();
TUnrarSource UnrarLibrarySource(); // of the binding in use (Substitute when none is acquired)

// kx_unit_UnrarSubstitute.h: the UnRAR entry points for listing, written on libarchive
#pragma once
#include "archives/kx_unit_UnrarApi.h"

// Lists RAR 4 and RAR 5 archives (following the volumes of a set that lie beside the first)
// with the result codes and callback messages of the UnRAR library. It only lists: extraction
// requests fail with ERAR_UNKNOWN. Fields libarchive does not report (packed size, host system,
// CRC, unpack version, method) stay 0; headers encrypted with a password cannot be read.
const TUnrarApi& UnrarSubstitute();
// What the substitute's RARGetDllVersion answers.
constexpr int kUnrarSubstituteVersion = 8;

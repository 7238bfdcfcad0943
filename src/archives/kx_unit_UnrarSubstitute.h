// kx_unit_UnrarSubstitute.h: the UnRAR entry points for listing, on the program's own header walker
#pragma once
#include "archives/kx_unit_UnrarApi.h"

// Lists RAR 4 and RAR 5 archives (following the volumes of a set that lie beside the first)
// with the result codes and callback messages of the UnRAR library, from the block headers
// alone: nothing is decompressed, so a solid or data-encrypted archive lists as fast as a
// stored one. It only lists: extraction requests fail with ERAR_UNKNOWN. HashType is
// RAR_HASH_CRC32 when FileCRC is the CRC-32 of the member's whole data. Headers encrypted with
// a password cannot be read.
const TUnrarApi& UnrarSubstitute();
// What the substitute's RARGetDllVersion answers.
constexpr int kUnrarSubstituteVersion = 8;

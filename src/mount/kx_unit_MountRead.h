// kx_unit_MountRead.h: a catalogued file's bytes, read from its medium when that is at hand
#pragma once

struct TMountContent;

/// Opens the real file behind Content for reading: a file descriptor, or minus an errno that
/// says why not. ENOMEDIUM: the medium is not mounted where the volume was read (its folder is
/// missing or its serial differs); ENOTSUP: an archive member, which has no file of its own;
/// ESTALE: the medium is there but the file is gone or no longer the size catalogued.
int OpenMountContent(const TMountContent& Content);

// kx_unit_EntryPool.h: memory for library entries and names, in slabs instead of one heap block each
#pragma once
#include <cstddef>

/// A library of millions of entries would pay the heap's bookkeeping and one page fault per few
/// entries. The pool carves blocks of one size out of 2 MiB slabs that the kernel may back with
/// huge pages, and gives a slab back once its last block is released. Thread-safe.
namespace EntryPool {

void* Allocate(std::size_t Size);
void Release(void* Block, std::size_t Size) noexcept;

} // namespace EntryPool

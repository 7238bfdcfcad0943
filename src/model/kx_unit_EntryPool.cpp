// kx_unit_EntryPool.cpp: memory for library entries and names, in slabs instead of one heap block each
#include "model/kx_unit_EntryPool.h"
#include <cstdint>
#include <mutex>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define KX_POOL_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_POOL_POISONED 1
#endif
#endif
#ifdef KX_POOL_POISONED
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

#ifdef KX_POOL_POISONED
// Under AddressSanitizer a block is poisoned while it is not handed out, so a use after
// release is still caught. The leak checker must see the heap blocks that live entries point to.
void watchSlab(void* Slab, std::size_t Size)
{
    __lsan_register_root_region(Slab, Size);
}
void unwatchSlab(void* Slab, std::size_t Size)
{
    __lsan_unregister_root_region(Slab, Size);
}
void poison(void* Block, std::size_t Size)
{
    ASAN_POISON_MEMORY_REGION(Block, Size);
}
void unpoison(void* Block, std::size_t Size)
{
    ASAN_UNPOISON_MEMORY_REGION(Block, Size);
}
#else
void watchSlab(void*, std::size_t) { }
void unwatchSlab(void*, std::size_t) { }
void poison(void*, std::size_t) { }
void unpoison(void*, std::size_t) { }
#endif

constexpr std::size_t kSlabSize = std::size_t(2) << 20; // one huge page
constexpr std::size_t kGrain = 8;
constexpr std::size_t kMaxBlock = 256;

struct TFreeBlock
{
    TFreeBlock* Next;
};

// Lies at the start of its slab, so a block finds its slab by rounding its address down.
struct TSlab
{
    TSlab* Prev = nullptr; // in the list of slabs with room
    TSlab* Next = nullptr;
    bool Listed = false;
    TFreeBlock* Free = nullptr; // released blocks
    char* Unused = nullptr; // first block never handed out
    char* End = nullptr;
    std::size_t Live = 0;
};

constexpr std::size_t kFirstBlock = (sizeof(TSlab) + 15) & ~std::size_t(15);

void* mapSlab(bool HugePage)
{
    // Twice the size, then the unaligned ends go back.
    void* raw = mmap(nullptr, 2 * kSlabSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kSlabSize - 1) & ~(kSlabSize - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const std::uintptr_t tail = start + 2 * kSlabSize - (aligned + kSlabSize))
        munmap(reinterpret_cast<void*>(aligned + kSlabSize), tail);
    void* slab = reinterpret_cast<void*>(aligned);
    if (HugePage)
        madvise(slab, kSlabSize, MADV_HUGEPAGE); // a hint: without huge pages the pool still works
    return slab;
}

class TPool
{
public:
    void* Allocate(std::size_t BlockSize)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        TSlab* slab = m_room;
        if (!slab) {
            // A huge page is backed whole at the first touch: only a size that already filled a
            // slab gets one, so a small library's many block sizes do not take 2 MiB each.
            slab = new (mapSlab(m_slabs > 0)) TSlab;
            slab->Unused = reinterpret_cast<char*>(slab) + kFirstBlock;
            slab->End = reinterpret_cast<char*>(slab) + kSlabSize;
            poison(slab->Unused, std::size_t(slab->End - slab->Unused));
            watchSlab(slab, kSlabSize);
            ++m_slabs;
            link(slab);
        }
        void* block;
        if (slab->Free) {
            block = slab->Free;
            unpoison(block, BlockSize);
            slab->Free = slab->Free->Next;
        } else {
            block = slab->Unused;
            slab->Unused += BlockSize;
            unpoison(block, BlockSize);
        }
        ++slab->Live;
        if (!slab->Free && slab->End - slab->Unused < std::ptrdiff_t(BlockSize))
            unlink(slab);
        return block;
    }

    void Release(void* Block, std::size_t BlockSize)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        auto* slab = reinterpret_cast<TSlab*>(reinterpret_cast<std::uintptr_t>(Block) & ~(kSlabSize - 1));
        auto* freed = static_cast<TFreeBlock*>(Block);
        freed->Next = slab->Free;
        slab->Free = freed;
        poison(Block, BlockSize);
        --slab->Live;
        if (!slab->Listed)
            link(slab);
        // One empty slab stays, so a folder emptied and refilled does not map and unmap.
        if (slab->Live == 0 && m_slabs > 1) {
            unlink(slab);
            slab->~TSlab();
            unwatchSlab(slab, kSlabSize);
            unpoison(slab, kSlabSize);
            munmap(slab, kSlabSize);
            --m_slabs;
        }
    }

private:
    void link(TSlab* Slab)
    {
        Slab->Prev = nullptr;
        Slab->Next = m_room;
        if (m_room)
            m_room->Prev = Slab;
        m_room = Slab;
        Slab->Listed = true;
    }

    void unlink(TSlab* Slab)
    {
        if (Slab->Prev)
            Slab->Prev->Next = Slab->Next;
        else
            m_room = Slab->Next;
        if (Slab->Next)
            Slab->Next->Prev = Slab->Prev;
        Slab->Prev = Slab->Next = nullptr;
        Slab->Listed = false;
    }

    std::mutex m_lock;
    TSlab* m_room = nullptr; // slabs with a released or unused block
    std::size_t m_slabs = 0;
};

std::size_t blockSize(std::size_t Size)
{
    return (Size + kGrain - 1) & ~(kGrain - 1);
}

TPool& poolFor(std::size_t BlockSize)
{
    // Never destroyed: entries of static objects may be released after the end of main.
    static TPool* pools = new TPool[kMaxBlock / kGrain + 1];
    return pools[BlockSize / kGrain];
}

bool pooled(std::size_t Size)
{
    return Size != 0 && Size <= kMaxBlock;
}

} // namespace

namespace EntryPool {

void* Allocate(std::size_t Size)
{
    if (!pooled(Size))
        return ::operator new(Size);
    const std::size_t size = blockSize(Size);
    return poolFor(size).Allocate(size);
}

void Release(void* Block, std::size_t Size) noexcept
{
    if (!Block)
        return;
    if (!pooled(Size)) {
        ::operator delete(Block);
        return;
    }
    const std::size_t size = blockSize(Size);
    poolFor(size).Release(Block, size);
}

} // namespace EntryPool

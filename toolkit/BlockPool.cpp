// The block pool: one list of free blocks per 16-byte size class, filled from 64 KB slabs.
// The control runs on one thread, but shapes may be made elsewhere (a host's loader thread,
// tests): a mutex keeps the lists whole at the cost of an uncontended lock per block.
#include "toolkit/BlockPool.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define DDUV_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DDUV_POOL_OFF 1
#endif
#endif

namespace dduv {

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = TBlockPool::kMaxSize / kGrain;
constexpr std::size_t kSlabBytes = 64 * 1024;

struct TFreeBlock {
    TFreeBlock* Next;
};

struct TPool {
    std::mutex Lock;
    TFreeBlock* Free[kClasses] = {};
    char* Slab = nullptr;          // the unused end of the newest slab
    std::size_t SlabLeft = 0;
};

// Never destroyed: objects freed while the program ends (statics of other files) still find it.
TPool& Pool() {
    static TPool* pool = new TPool;
    return *pool;
}

std::size_t ClassOf(std::size_t Size) { return (Size + kGrain - 1) / kGrain - 1; }

}  // namespace

void* TBlockPool::Allocate(std::size_t Size) {
#ifdef DDUV_POOL_OFF
    return ::operator new(Size);
#else
    if (Size == 0 || Size > kMaxSize) return ::operator new(Size);
    const std::size_t c = ClassOf(Size);
    TPool& pool = Pool();
    const std::lock_guard<std::mutex> hold(pool.Lock);
    if (TFreeBlock* b = pool.Free[c]) {
        pool.Free[c] = b->Next;
        return b;
    }
    const std::size_t bytes = (c + 1) * kGrain;
    if (pool.SlabLeft < bytes) {
        // The rest of the old slab is too small for this class: it stays unused.
        pool.Slab = static_cast<char*>(::operator new(kSlabBytes));
        pool.SlabLeft = kSlabBytes;
    }
    void* p = pool.Slab;
    pool.Slab += bytes;
    pool.SlabLeft -= bytes;
    return p;
#endif
}

void TBlockPool::Free(void* P, std::size_t Size) noexcept {
    if (!P) return;
#ifdef DDUV_POOL_OFF
    ::operator delete(P);
    (void)Size;
#else
    if (Size == 0 || Size > kMaxSize) {
        ::operator delete(P);
        return;
    }
    const std::size_t c = ClassOf(Size);
    TPool& pool = Pool();
    const std::lock_guard<std::mutex> hold(pool.Lock);
    auto* b = static_cast<TFreeBlock*>(P);
    b->Next = pool.Free[c];
    pool.Free[c] = b;
#endif
}

}  // namespace dduv

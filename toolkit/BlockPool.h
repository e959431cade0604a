// TBlockPool: memory for objects of a few sizes that a program makes and frees by the hundred
// thousand (shapes, their pen and brush objects). Blocks of one size come from slabs of many
// and go back to a list of free blocks of that size, so making and freeing one costs a few
// instructions and no search through the general heap, and a drawing loaded again takes the
// blocks its predecessor left. Slabs stay with the pool for the program's life: the memory of
// freed objects is kept for the next ones, not given back to the system.
//
// A class takes its memory from the pool by declaring
//     static void* operator new(std::size_t Size) { return TBlockPool::Allocate(Size); }
//     static void operator delete(void* P, std::size_t Size) noexcept { TBlockPool::Free(P, Size); }
// (with a virtual destructor when classes made from it are freed through it). Sizes beyond
// kMaxSize, and every size in builds with the address sanitizer (which must see each object's
// life), go to the general heap.
#pragma once

#include <cstddef>

namespace dduv {

class TBlockPool {
public:
    static constexpr std::size_t kMaxSize = 1024;
    static void* Allocate(std::size_t Size);
    static void Free(void* P, std::size_t Size) noexcept;
};

}  // namespace dduv

// The block pool: blocks of every size class (and beyond it) are aligned, never overlap while
// they are held, and a freed block taken again holds what it is given.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "toolkit/BlockPool.h"

namespace dduv {
namespace {

struct THeld {
    unsigned char* P;
    std::size_t Size;
    unsigned char Mark;
};

void Fill(THeld& H) { std::memset(H.P, H.Mark, H.Size); }

bool Intact(const THeld& H) {
    for (std::size_t i = 0; i < H.Size; ++i)
        if (H.P[i] != H.Mark) return false;
    return true;
}

TEST(BlockPool, BlocksAreAlignedAndDisjointThroughFreeingAndTakingAgain) {
    const std::size_t sizes[] = {1, 15, 16, 17, 40, 296, 304, 1000, TBlockPool::kMaxSize, TBlockPool::kMaxSize + 1, 5000};
    std::vector<THeld> held;
    unsigned char mark = 1;
    auto take = [&](std::size_t Size) {
        THeld h{static_cast<unsigned char*>(TBlockPool::Allocate(Size)), Size, mark++};
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(h.P) % 16, 0u) << Size;
        Fill(h);
        held.push_back(h);
    };
    for (int round = 0; round < 300; ++round)
        for (std::size_t size : sizes) take(size);
    for (const THeld& h : held) ASSERT_TRUE(Intact(h)) << h.Size;

    // Every other block back, then as many again: the new ones must not land on held ones.
    std::vector<THeld> kept;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (i % 2 == 0) TBlockPool::Free(held[i].P, held[i].Size);
        else kept.push_back(held[i]);
    }
    held = kept;
    for (int round = 0; round < 150; ++round)
        for (std::size_t size : sizes) take(size);
    for (const THeld& h : held) EXPECT_TRUE(Intact(h)) << h.Size;
    for (const THeld& h : held) TBlockPool::Free(h.P, h.Size);
    TBlockPool::Free(nullptr, 16);
}

}  // namespace
}  // namespace dduv

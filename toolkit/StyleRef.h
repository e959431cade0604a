// TStyleRef: a pen, brush or font held by many owners at the cost of one pointer each.
// Owners whose settings are equal share one immutable object; the first time an owner asks
// for its object to change it (Edit) it gets a private copy of its own, which then stays its
// own for the owner's life, so a reference handed out by Edit stays valid and a change made
// through it never reaches another owner. Most shapes of a drawing never change their style
// after they are made, and all of them with equal settings then hold one object.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

#include "toolkit/BlockPool.h"

namespace dduv {

template <typename T>
class TStyleRef {
public:
    // An object with T's default settings, shared.
    TStyleRef() : TStyleRef(T{}) {}
    // An object with Value's settings: one shared with other holders of equal settings
    // when a recent one is at hand, or else a new shared one.
    explicit TStyleRef(const T& Value) : FBlock(Intern(Value)) {}
    TStyleRef(const TStyleRef& Other) : FBlock(Other.SharedBlock()) {}
    TStyleRef& operator=(const TStyleRef& Other) {
        if (this != &Other) Reset(Other.SharedBlock());
        return *this;
    }
    ~TStyleRef() { Release(FBlock); }

    const T& operator*() const { return FBlock->Value; }
    const T* operator->() const { return &FBlock->Value; }

    // Whether the holder has its own object (Edit was called).
    bool IsOwned() const { return FBlock->Owned; }

    // The holder's own object, copied from the shared one the first time; Notify (a callable
    // taking TObject*) becomes its OnChange then.
    template <typename F>
    T& Edit(F&& Notify) {
        if (!FBlock->Owned) {
            TBlock* own = new TBlock;
            own->Value.Assign(FBlock->Value);
            own->Owned = true;
            own->Value.OnChange = std::forward<F>(Notify);
            Reset(own);
        }
        return FBlock->Value;
    }

    // Takes Value's settings: an owned object gets them through Assign (which reports the
    // change itself) and true is returned; otherwise the holder shares an object with those
    // settings and false is returned, so the caller reports the change.
    bool Take(const TStyleRef& Value) {
        if (FBlock->Owned) {
            FBlock->Value.Assign(*Value);
            return true;
        }
        Reset(Value.SharedBlock());
        return false;
    }
    bool Take(const T& Value) {
        if (FBlock->Owned) {
            FBlock->Value.Assign(Value);
            return true;
        }
        Reset(Intern(Value));
        return false;
    }

    // Silences an owned object's OnChange (before its holder goes).
    void Silence() {
        if (FBlock->Owned) FBlock->Value.OnChange = nullptr;
    }

private:
    struct TBlock {
        T Value;
        std::atomic<int> Refs{1};
        bool Owned = false;
        // A shape whose style differs from every recent one has blocks of its own.
        static void* operator new(std::size_t Size) { return TBlockPool::Allocate(Size); }
        static void operator delete(void* P, std::size_t Size) noexcept { TBlockPool::Free(P, Size); }
    };
    TBlock* FBlock;

    // A shared block with this holder's settings: its own when it is shared, a shared copy
    // of them when it is owned.
    TBlock* SharedBlock() const {
        if (FBlock->Owned) return Intern(FBlock->Value);
        AddRef(FBlock);
        return FBlock;
    }
    // Holds Block (whose reference the caller passes on) in place of the current one.
    void Reset(TBlock* Block) {
        TBlock* old = FBlock;
        FBlock = Block;
        Release(old);
    }
    static void AddRef(TBlock* Block) { Block->Refs.fetch_add(1, std::memory_order_relaxed); }
    static void Release(TBlock* Block) {
        if (Block->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete Block;
    }

    // The few settings made most recently on this thread, each kept alive by the cache: a
    // drawing made or loaded shape by shape mostly repeats one of them.
    struct TRecent {
        std::array<TBlock*, 8> Blocks{};
        std::size_t Next = 0;
        ~TRecent() {
            for (TBlock* b : Blocks)
                if (b) Release(b);
        }
    };
    static TBlock* Intern(const T& Value) {
        thread_local TRecent recent;
        const bool shareable = Value.Shareable();
        if (shareable)
            for (TBlock* b : recent.Blocks)
                if (b && b->Value.SameSettings(Value)) {
                    AddRef(b);
                    return b;
                }
        TBlock* block = new TBlock;
        block->Value.Assign(Value);
        block->Value.OnChange = nullptr;
        if (shareable) {
            TBlock*& slot = recent.Blocks[recent.Next];
            recent.Next = (recent.Next + 1) % recent.Blocks.size();
            if (slot) Release(slot);
            AddRef(block);
            slot = block;
        }
        return block;
    }
};

}  // namespace dduv

// TJournalCopy: a journal entry's own copy of a shape, read like a pointer to it.
//
// Most copies are made as the action is recorded. A shape that a deletion takes out of the
// list is kept whole by the undo step (the very object, no copy), and its journal copy is made
// from that object only when the entry is first read, or before the step frees it; when undo
// gives the object back, the step's new whole copy of it becomes the source. So deleting many
// shapes costs the journal nothing per shape until someone reads it, and what is read is
// exactly what an immediate copy would have held: the source does not change while the step
// holds it.
#pragma once

#include <cstddef>
#include <memory>

#include "cad/shapes/MyShape.h"

namespace dduv {

class TDeDUV;

class TJournalCopy {
public:
    // A copy still to be made, shared by the journal entry and the undo step's entry that
    // holds the object it is made from.
    struct TSource {
        TSource(const TMyShape& Shape, TDeDUV& Owner) : Shape(&Shape), Owner(&Owner) {}
        // The copy, made now if it has not been.
        TMyShape* Get();
        // The shape the copy is to be made from, nil once it is made.
        const TMyShape* From() const { return Shape; }
        // The copy is to be made from Whole instead, a whole copy of the shape it was to be
        // made from (it holds everything a journal copy takes).
        void MakeFrom(const TMyShape& Whole) {
            if (Shape) Shape = &Whole;
        }

    private:
        const TMyShape* Shape;   // until the copy is made
        TDeDUV* Owner;
        std::unique_ptr<TMyShape> Copy;
    };

    TJournalCopy() = default;
    explicit TJournalCopy(std::unique_ptr<TMyShape> Copy) : FCopy(std::move(Copy)) {}
    explicit TJournalCopy(std::shared_ptr<TSource> Deferred) : FDeferred(std::move(Deferred)) {}

    TMyShape* get() const { return FCopy ? FCopy.get() : FDeferred ? FDeferred->Get() : nullptr; }
    TMyShape* operator->() const { return get(); }
    TMyShape& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const TJournalCopy& A, std::nullptr_t) { return A.get() == nullptr; }

    // The copy still to be made, nil when it was made as the action was recorded.
    const std::shared_ptr<TSource>& Deferred() const { return FDeferred; }

private:
    std::unique_ptr<TMyShape> FCopy;
    std::shared_ptr<TSource> FDeferred;
};

}  // namespace dduv

// TUninitAllocator: an allocator whose containers leave new plain elements as they find them
// instead of zeroing them. A buffer that is about to be written over (a stream growing
// ahead of its writes) then costs no pass over its memory before the first byte lands.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace dduv {

template <typename T>
class TUninitAllocator : public std::allocator<T> {
public:
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = TUninitAllocator<U>;
    };

    TUninitAllocator() noexcept = default;
    template <typename U>
    TUninitAllocator(const TUninitAllocator<U>&) noexcept {}

    // A new element with no value given is default-initialised: left as it is for plain types.
    template <typename U>
    void construct(U* Place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(Place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* Place, Args&&... Values) {
        ::new (static_cast<void*>(Place)) U(std::forward<Args>(Values)...);
    }
};

template <typename T, typename U>
bool operator==(const TUninitAllocator<T>&, const TUninitAllocator<U>&) noexcept { return true; }

}  // namespace dduv

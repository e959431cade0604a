// TOnDemand: a container (a string, a vector) that takes the room of one pointer while it is
// empty and is made on the heap once something is written to it. For members that are empty
// in nearly every object of a kind there are many of (a shape's label text, its members,
// attached link lines, link points). It reads like the container itself (size, iteration,
// indexing, conversion to a const reference) and copies as a value.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace dduv {

template <typename T>
class TOnDemand {
public:
    TOnDemand() = default;
    TOnDemand(const T& Value) { *this = Value; }
    TOnDemand(const TOnDemand& Other) { *this = Other.Get(); }
    TOnDemand(TOnDemand&&) noexcept = default;
    TOnDemand& operator=(const TOnDemand& Other) {
        if (this != &Other) *this = Other.Get();
        return *this;
    }
    TOnDemand& operator=(TOnDemand&&) noexcept = default;
    TOnDemand& operator=(const T& Value) {
        if (Value.empty())
            FValue.reset();
        else if (FValue)
            *FValue = Value;
        else
            FValue = std::make_unique<T>(Value);
        return *this;
    }
    TOnDemand& operator=(T&& Value) {
        if (Value.empty())
            FValue.reset();
        else if (FValue)
            *FValue = std::move(Value);
        else
            FValue = std::make_unique<T>(std::move(Value));
        return *this;
    }

    // The value (an empty one when nothing was written).
    const T& Get() const { return FValue ? *FValue : Empty(); }
    operator const T&() const { return Get(); }
    // The value for writing, made when there is none; Trim gives the room back when the
    // writer left it empty.
    T& Edit() {
        if (!FValue) FValue = std::make_unique<T>();
        return *FValue;
    }
    void Trim() {
        if (FValue && FValue->empty()) FValue.reset();
    }

    bool empty() const { return !FValue || FValue->empty(); }
    std::size_t size() const { return FValue ? FValue->size() : 0; }
    void clear() { FValue.reset(); }
    auto begin() const { return Get().begin(); }
    auto end() const { return Get().end(); }
    // Writable iteration over what is there (nothing is made for an empty value).
    auto begin() { return FValue ? FValue->begin() : MutableEmpty().begin(); }
    auto end() { return FValue ? FValue->end() : MutableEmpty().end(); }
    decltype(auto) operator[](std::size_t Index) const { return Get()[Index]; }
    decltype(auto) operator[](std::size_t Index) { return (*FValue)[Index]; }
    decltype(auto) front() const { return Get().front(); }
    decltype(auto) back() const { return Get().back(); }
    template <typename V>
    void push_back(V&& Value) {
        Edit().push_back(std::forward<V>(Value));
    }
    friend bool operator==(const TOnDemand& A, const TOnDemand& B) { return A.Get() == B.Get(); }
    friend bool operator==(const TOnDemand& A, const T& B) { return A.Get() == B; }

private:
    std::unique_ptr<T> FValue;
    static const T& Empty() {
        static const T empty{};
        return empty;
    }
    // Only its begin and end are ever taken, which are equal: nothing is written through them.
    static T& MutableEmpty() {
        static T empty{};
        return empty;
    }
};

}  // namespace dduv

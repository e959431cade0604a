// Value types of the component: float points and rectangles in unzoomed
// drawing units, integer point arrays for zoomed outlines, and index lists.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "toolkit/Types.h"

namespace dduv {

struct TMyPoint {
    float x = 0;
    float y = 0;
    friend bool operator==(const TMyPoint&, const TMyPoint&) = default;
};

struct TMyRect {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
    friend bool operator==(const TMyRect&, const TMyRect&) = default;
};

// Counts write accesses to point arrays. Every non-const access to any TArrMyPoint
// (indexing, iteration, growing, assignment) advances it, so a cache built from shape
// geometry can tell for certain that no point has changed since it was built: if the
// count is the same, nothing can have been written. Reads through a const array do not
// count; a non-const read counts too, which only makes caches rebuild more often.
inline std::uint64_t gPointsRevision = 0;
inline std::uint64_t PointsRevision() { return gPointsRevision; }

// A growable array of float points (a std::vector whose write accesses advance the
// points revision).
class TArrMyPoint : public std::vector<TMyPoint> {
    using Base = std::vector<TMyPoint>;
    static void Touch() { ++gPointsRevision; }

public:
    using Base::Base;
    TArrMyPoint() = default;
    TArrMyPoint(const TArrMyPoint&) = default;
    TArrMyPoint(TArrMyPoint&&) noexcept = default;
    TArrMyPoint(const Base& v) : Base(v) {}
    ~TArrMyPoint() = default;
    TArrMyPoint& operator=(const TArrMyPoint& o) { Touch(); Base::operator=(o); return *this; }
    TArrMyPoint& operator=(TArrMyPoint&& o) noexcept { Touch(); Base::operator=(std::move(o)); return *this; }
    TArrMyPoint& operator=(std::initializer_list<TMyPoint> l) { Touch(); Base::operator=(l); return *this; }

    using Base::operator[];
    using Base::at;
    using Base::back;
    using Base::begin;
    using Base::data;
    using Base::end;
    using Base::front;
    TMyPoint& operator[](size_type i) { Touch(); return Base::operator[](i); }
    TMyPoint& at(size_type i) { Touch(); return Base::at(i); }
    TMyPoint& front() { Touch(); return Base::front(); }
    TMyPoint& back() { Touch(); return Base::back(); }
    TMyPoint* data() { Touch(); return Base::data(); }
    iterator begin() { Touch(); return Base::begin(); }
    iterator end() { Touch(); return Base::end(); }
    reverse_iterator rbegin() { Touch(); return Base::rbegin(); }
    reverse_iterator rend() { Touch(); return Base::rend(); }

    void push_back(const TMyPoint& p) { Touch(); Base::push_back(p); }
    template <typename... A>
    TMyPoint& emplace_back(A&&... a) { Touch(); return Base::emplace_back(std::forward<A>(a)...); }
    iterator insert(const_iterator pos, const TMyPoint& p) { Touch(); return Base::insert(pos, p); }
    template <typename It>
    iterator insert(const_iterator pos, It first, It last) { Touch(); return Base::insert(pos, first, last); }
    iterator erase(const_iterator pos) { Touch(); return Base::erase(pos); }
    iterator erase(const_iterator first, const_iterator last) { Touch(); return Base::erase(first, last); }
    void pop_back() { Touch(); Base::pop_back(); }
    void clear() noexcept { Touch(); Base::clear(); }
    void resize(size_type n) { Touch(); Base::resize(n); }
    void resize(size_type n, const TMyPoint& p) { Touch(); Base::resize(n, p); }
    void assign(size_type n, const TMyPoint& p) { Touch(); Base::assign(n, p); }
    template <typename It>
    void assign(It first, It last) { Touch(); Base::assign(first, last); }
    void swap(TArrMyPoint& o) noexcept { Touch(); Base::swap(o); }
};
using TArrPoint = std::vector<TPoint>;
using TMyShapeNo = std::vector<std::int32_t>;

class TMyShape;
using TArrMyShape = std::vector<TMyShape*>;

}  // namespace dduv

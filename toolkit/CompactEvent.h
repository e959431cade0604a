// TCompactEvent: an event handler slot that takes the room of one pointer until a handler is
// set, for events of objects there are a great many of (shapes) that hosts seldom handle.
// It is set, cleared, tested and called like a std::function, and fired with FireEvent.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace dduv {

template <typename Signature>
class TCompactEvent;

template <typename R, typename... Args>
class TCompactEvent<R(Args...)> {
public:
    using THandler = std::function<R(Args...)>;

    TCompactEvent() = default;
    TCompactEvent(std::nullptr_t) {}
    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, TCompactEvent> && std::is_constructible_v<THandler, F>)
    TCompactEvent(F&& Handler) {
        THandler h(std::forward<F>(Handler));
        if (h) FHandler = std::make_unique<THandler>(std::move(h));
    }
    TCompactEvent(const TCompactEvent& Other)
        : FHandler(Other.FHandler ? std::make_unique<THandler>(*Other.FHandler) : nullptr) {}
    TCompactEvent(TCompactEvent&&) noexcept = default;
    TCompactEvent& operator=(const TCompactEvent& Other) {
        if (this != &Other) FHandler = Other.FHandler ? std::make_unique<THandler>(*Other.FHandler) : nullptr;
        return *this;
    }
    TCompactEvent& operator=(TCompactEvent&&) noexcept = default;

    explicit operator bool() const { return FHandler != nullptr; }
    R operator()(Args... A) const { return (*FHandler)(std::forward<Args>(A)...); }

private:
    std::unique_ptr<THandler> FHandler;
};

}  // namespace dduv

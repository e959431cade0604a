// Calling a host's event handler.
#pragma once

#include <utility>

namespace dduv {

// Calls E when it is set, through a copy: a handler may clear or replace the very event
// it was called from (or delete the object that holds it) without destroying the closure
// that is still running.
template <typename Event, typename... Args>
void FireEvent(const Event& E, Args&&... A) {
    if (!E) return;
    const Event handler = E;
    handler(std::forward<Args>(A)...);
}

}  // namespace dduv

// A caption that a host can show (a status line). Its destruction notifies every
// component that asked for a free notification.
#pragma once

#include <functional>
#include <string>

#include "Component.h"
#include "Event.h"

namespace dduv {

class TLabel : public TComponent {
public:
    using TComponent::TComponent;
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { if (v != FCaption) { FCaption = v; FireEvent(OnCaptionChange, v); } }
    std::function<void(const std::string&)> OnCaptionChange;   // a host mirrors the text here
private:
    std::string FCaption;
};

}  // namespace dduv

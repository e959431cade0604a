// Groups: TMyGroup, an invisible box (kept as a rectangle shape) whose members
// stay ordinary shapes of the control's list and are selected, moved, turned,
// flipped, locked and resized with it; TMyCombine, a group that link lines are
// routed around.
#pragma once

#include <string>

#include "cad/shapes/MyRectangle.h"

namespace dduv {

class TMyGroup : public TMyRectangle {
public:
    using TMyRectangle::TMyRectangle;

    std::string ClassName() const override { return "TMyGroup"; }

    // The box itself is never drawn: only its Info label. Members draw themselves.
    void Draw(TCanvas& Canvas) override;
};

class TMyCombine : public TMyGroup {
public:
    using TMyGroup::TMyGroup;

    std::string ClassName() const override { return "TMyCombine"; }
};

inline bool IsGroupKind(const TMyShape* S) { return dynamic_cast<const TMyGroup*>(S) != nullptr; }
inline bool IsCombine(const TMyShape* S) { return dynamic_cast<const TMyCombine*>(S) != nullptr; }

}  // namespace dduv

// TPersistent and TComponent: validated names and two-way free notifications.
#include "Component.h"

#include <algorithm>

#include "SysUtils.h"

namespace dduv {

void TPersistent::Assign(const TPersistent&) {
    throw EInvalidOperation("Cannot assign");
}

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {}

TComponent::~TComponent() {
    // A notified component may unregister links while being told, so each entry is taken
    // off both lists before its Notification runs and the loop rereads the list every time.
    while (FFreeNotifies && !FFreeNotifies->empty()) {
        TComponent* other = FFreeNotifies->back();
        FFreeNotifies->pop_back();
        auto& back = other->FreeNotifies();
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, opRemove);
    }
}

std::vector<TComponent*>& TComponent::FreeNotifies() {
    if (!FFreeNotifies) FFreeNotifies = std::make_unique<std::vector<TComponent*>>();
    return *FFreeNotifies;
}

void TComponent::SetName(const std::string& NewName) {
    if (NewName == FName) return;
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError("Component name \"" + NewName + "\" is not a valid component name");
    ChangeName(NewName);
}

void TComponent::ChangeName(const std::string& NewName) { FName = NewName; }

void TComponent::Notification(TComponent*, TOperation) {}

// The link is kept on both sides: whichever component dies first tells the other and
// removes itself from the other's list, so neither is left holding a dangling pointer.
void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    auto link = [](TComponent* from, TComponent* to) {
        auto& list = from->FreeNotifies();
        if (std::find(list.begin(), list.end(), to) == list.end()) list.push_back(to);
    };
    link(this, AComponent);
    link(AComponent, this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) return;
    auto unlink = [](TComponent* from, TComponent* to) {
        if (!from->FFreeNotifies) return;
        auto& list = *from->FFreeNotifies;
        list.erase(std::remove(list.begin(), list.end(), to), list.end());
    };
    unlink(this, AComponent);
    unlink(AComponent, this);
}

}  // namespace dduv

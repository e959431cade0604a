// Object roots of the toolkit: TObject, TPersistent and TComponent with its
// validated Name, name-change hook and free notifications.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace dduv {

class TObject {
public:
    virtual ~TObject() = default;
};

class TPersistent : public TObject {
public:
    // Copies the settings of Source; the base refuses (EInvalidOperation) sources it does not know.
    virtual void Assign(const TPersistent& Source);
};

enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;   // sends opRemove to every component that asked for a free notification
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return FName; }
    // Empty or a valid identifier; anything else raises EComponentError and keeps the old name.
    void SetName(const std::string& NewName);
    TComponent* Owner() const { return FOwner; }
    int Tag() const { return FComponentTag; }
    void SetTag(int v) { FComponentTag = v; }

    // AComponent will call Notification(AComponent, opRemove) on this component when it is destroyed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

protected:
    // Called after validation, to store the name; overrides call the inherited one.
    virtual void ChangeName(const std::string& NewName);
    virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
    TComponent* FOwner = nullptr;
    std::string FName;
    // Components to tell when this one dies; made by the first link (most components have none).
    std::unique_ptr<std::vector<TComponent*>> FFreeNotifies;
    int FComponentTag = 0;   // last: a descendant's first small field may share its word
    std::vector<TComponent*>& FreeNotifies();
};

}  // namespace dduv

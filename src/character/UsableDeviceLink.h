#pragma once
// What the character needs of a usable device (a console or switch one level up, in
// objectives/): whether it can be used now, starting a use for a user, and cancelling it.
namespace rescate {

class GameObject;

class UsableDeviceLink {
public:
    virtual ~UsableDeviceLink() = default;

    // The first behaviour of `go` that implements this link, or null.
    static UsableDeviceLink* On(const GameObject& go);

    virtual bool DeviceEnabled() const = 0;
    // Makes `user` the device's user, then starts the use.
    virtual void BeginUse(GameObject& user) = 0;
    virtual void CancelUse() = 0;
};

}  // namespace rescate

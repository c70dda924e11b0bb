#pragma once
// A service of a World (physics, navigation, input, rendering...), stepped at fixed points of
// the frame. Its own header, so a system's header need not pull in the whole World.

namespace rescate {

class World;

// A service stepped at fixed points of the frame.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Its row in the frame profile.
    virtual const char* profileName() const { return "Other"; }
    virtual void OnFrameBegin(int frame, float unscaledDt) {}  // before anything else of a frame
    virtual void OnFixedStep(float dt) {}   // after every behaviour's FixedUpdate
    // After the fixed steps and Starts, before any Update: reads the scene as the frame found it.
    virtual void OnBeforeUpdate(float dt) {}
    virtual void OnAnimate(float dt) {}     // after Update and coroutines
    virtual void OnLateFrame(float dt) {}   // after LateUpdate and end-of-frame destroys
    virtual void OnRender() {}
    virtual void OnSceneUnloading() {}
    virtual void OnSceneLoaded() {}
};

}  // namespace rescate

#pragma once
// Plays single clips on an object that needs no state machine (a security camera shutting
// down, a door swinging): bone poses and events, no parameters, no root motion.
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Behaviour.h"

namespace rescate {

class ClipPlayer : public Behaviour {
    RESCATE_CLASS(ClipPlayer, Behaviour)
public:
    Ref<AnimatorController> clips;  // where the clips are found by name (AnimatorController::FindClip)
    Name clip;                      // the default clip; empty: the file's first clip
    bool playAutomatically = true;  // play the default clip before the first frame
    float speed = 1;                // >= 0

    // Plays the default clip from its start; a one-shot clip stops on its last pose.
    void Play();
    // Plays a clip by name; false (with a warning) when there is none of that name.
    bool PlayClip(std::string_view name);
    void Stop();
    bool isPlaying() const { return playing_ != nullptr; }
    float time() const { return static_cast<float>(time_); }

    void Awake() override;
    void Start() override;
    void Advance(float dt);

private:
    const AnimClip* Resolve(Name n) const;
    std::vector<Ref<GameObject>> bones_;
    const AnimatorController* bound_ = nullptr;
    const AnimClip* playing_ = nullptr;
    double time_ = 0;
    bool fresh_ = false;
    std::vector<int> events_;
};

}  // namespace rescate

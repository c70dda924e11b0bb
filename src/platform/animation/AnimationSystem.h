#pragma once
// Steps every Animator and ClipPlayer of the world once a frame, after Update and coroutines.
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/WorldSystem.h"

namespace rescate {

class Animator;
class ClipPlayer;

class AnimationSystem : public WorldSystem {
public:
    const char* profileName() const override { return "Animation"; }
    // The world's animation system, created on first use.
    static AnimationSystem& Of(World& world);

    void Add(Animator& a);
    void Add(ClipPlayer& p);
    void OnAnimate(float dt) override;

private:
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<ClipPlayer>> players_;
    std::vector<Ref<Animator>> posing_;  // this frame's, reused: scene roots, posed over the cores
    std::vector<uint8_t> alone_;         // per posing_ entry: finishes its motion in the parallel pass
    std::vector<Ref<Animator>> nested_;  // and the rest, posed in order
};

}  // namespace rescate

#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/World.h"

namespace rescate {

AnimationSystem& AnimationSystem::Of(World& world) {
    if (AnimationSystem* s = world.system<AnimationSystem>()) return *s;
    return world.AddSystem<AnimationSystem>();
}

void AnimationSystem::Add(Animator& a) { animators_.push_back(&a); }
void AnimationSystem::Add(ClipPlayer& p) { players_.push_back(&p); }

namespace {
// Steps each live entry; ones added during the pass wait for the next frame.
template <class T>
void StepAll(std::vector<Ref<T>>& list, float dt) {
    size_t n = list.size();
    bool dead = false;
    for (size_t i = 0; i < n; ++i) {
        if (T* a = list[i].get()) a->Advance(dt);
        else dead = true;
    }
    if (dead) list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return !r; }), list.end());
}
}  // namespace

void AnimationSystem::OnAnimate(float dt) {
    StepAll(animators_, dt);
    StepAll(players_, dt);
}

}  // namespace rescate

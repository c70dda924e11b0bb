#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/Jobs.h"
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

// The characters' poses are worked out over the cores, each touching only its own bones. A
// character whose root motion and IK reach nothing else (no move callback, IK on its own bones
// toward its own objects: every soldier of a crowd) finishes there too; the others' root motion
// and IK, and every character's animation events, follow on this thread in list order.
void AnimationSystem::OnAnimate(float dt) {
    posing_.clear();
    nested_.clear();
    const size_t n = animators_.size();
    bool dead = false;
    for (size_t i = 0; i < n; ++i) {
        if (Animator* a = animators_[i].get()) {
            // One under another object may sit on another character's bones, which that one
            // poses: it is posed after the parallel pass.
            if (a->StartAdvance()) (a->transform().parent() ? nested_ : posing_).push_back(animators_[i]);
        } else {
            dead = true;
        }
    }
    // Whether a character is kept to itself is read on the workers too: nothing in the pass
    // changes what behaviours it has or which objects hold which.
    alone_.assign(posing_.size(), 0);
    Jobs::For(static_cast<int>(posing_.size()), 8, [&](int b, int e) {
        for (int i = b; i < e; ++i)
            if (Animator* a = posing_[static_cast<size_t>(i)].get()) {
                a->AdvancePose(dt);
                if (a->FinishesAlone()) {
                    alone_[static_cast<size_t>(i)] = 1;
                    a->FinishMotion(dt);
                }
            }
    });
    for (size_t i = 0; i < posing_.size(); ++i)
        if (Animator* a = posing_[i].get()) {
            if (alone_[i]) a->FinishEvents();
            else a->FinishAdvance(dt);
        }
    for (const Ref<Animator>& r : nested_)
        if (Animator* a = r.get(); a && a->StartAdvance()) {
            a->AdvancePose(dt);
            a->FinishAdvance(dt);
        }
    if (dead)
        animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return !r; }),
                         animators_.end());
    StepAll(players_, dt);
}

}  // namespace rescate

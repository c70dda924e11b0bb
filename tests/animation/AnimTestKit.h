#pragma once
// A small character rig and recording behaviours for the animation tests.
#include <map>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/World.h"

namespace rescate::test {

// Answers the events the test controllers send and counts them by name.
class EventRecorder : public Behaviour {
    RESCATE_CLASS(EventRecorder, Behaviour)
public:
    std::map<std::string, int> calls;
    std::string lastText;
    int lastInt = -1;
    float lastFloat = 0;
    Ref<GameObject> lastObject;
    int count(const std::string& n) const {
        auto it = calls.find(n);
        return it == calls.end() ? 0 : it->second;
    }
    void FootStep(std::string_view s) { ++calls["FootStep"]; lastText = std::string(s); }
    void EndRoll() { ++calls["EndRoll"]; }
    void CantRotate() { ++calls["CantRotate"]; }
    void CanJump(int v) { ++calls["CanJump"]; lastInt = v; }
    void ArmEvent() { ++calls["ArmEvent"]; }
    void CameraOff() { ++calls["CameraOff"]; }
    void Mark() { ++calls["Mark"]; }
    void Hit(float f) { ++calls["Hit"]; lastFloat = f; }
    void Grab(Ref<GameObject> o) { ++calls["Grab"]; lastObject = o; }
};

// Takes the root motion instead of the animator.
class MoveTaker : public Behaviour {
    RESCATE_CLASS(MoveTaker, Behaviour)
public:
    int moves = 0;
    Vec3 total{0};
    void OnAnimatorMove() override {
        ++moves;
        total += GetComponent<Animator>()->deltaPosition();
    }
};

// Sets IK goals from its fields in the IK pass.
class IKDriver : public Behaviour {
    RESCATE_CLASS(IKDriver, Behaviour)
public:
    Vec3 handGoal{0};
    float handWeight = 0;
    Quat handRotation{1, 0, 0, 0};
    float handRotationWeight = 0;
    Vec3 lookAt{0};
    float lookWeight = 0;
    int passes = 0;
    void OnAnimatorIK(int layer) override {
        ++passes;
        Animator* a = GetComponent<Animator>();
        a->SetIKPosition(IKGoal::LeftHand, handGoal);
        a->SetIKPositionWeight(IKGoal::LeftHand, handWeight);
        a->SetIKRotation(IKGoal::LeftHand, handRotation);
        a->SetIKRotationWeight(IKGoal::LeftHand, handRotationWeight);
        a->SetLookAtPosition(lookAt);
        a->SetLookAtWeight(lookWeight, 0, 1, 0, 0);
    }
};

// Sends the right hand to `goal`.
class RightHandDriver : public Behaviour {
    RESCATE_CLASS(RightHandDriver, Behaviour)
public:
    Vec3 goal{0};
    void OnAnimatorIK(int layer) override {
        Animator* a = GetComponent<Animator>();
        a->SetIKPosition(IKGoal::RightHand, goal);
        a->SetIKPositionWeight(IKGoal::RightHand, 1);
    }
};

// A character object "Hero" with a spine, a head and two arms, facing +z.
GameObject* MakeRig(World& world);
// A controller made from JSON text under a fresh name; throws LoadError on bad data.
AnimatorController* MakeController(World& world, const char* json);

}  // namespace rescate::test

/*
 * Builds the shared pieces of the animation tests: the table that lets the recorder be called by
 * message name, a bone hierarchy, and controllers parsed from inline JSON. A test makes the rig,
 * adds an animator and hands it a controller, and the animator then finds bones by the object
 * names given here.
 */
#include "animation/AnimTestKit.h"

#include <nlohmann/json.hpp>

#include "platform/core/AssetDatabase.h"
#include "platform/core/Reflect.h"

namespace rescate::test {

RESCATE_REFLECT(EventRecorder) {
    using C = EventRecorder;
    // These strings are what a clip event's "call" is matched against, so a new handler needs an
    // entry here too.
    r.message<&C::FootStep>("FootStep")
        .message<&C::EndRoll>("EndRoll")
        .message<&C::CantRotate>("CantRotate")
        .message<&C::CanJump>("CanJump")
        .message<&C::ArmEvent>("ArmEvent")
        .message<&C::CameraOff>("CameraOff")
        .message<&C::Mark>("Mark")
        .message<&C::Hit>("Hit")
        .message<&C::Grab>("Grab");
}
RESCATE_REFLECT(MoveTaker) {}
RESCATE_REFLECT(IKDriver) {}
RESCATE_REFLECT(RightHandDriver) {}

GameObject* MakeRig(World& world) {
    GameObject* hero = world.CreateObject("Hero");
    auto bone = [&](const char* name, GameObject* parent, Vec3 local) {
        GameObject* b = world.CreateObject(name, parent);
        b->transform().SetLocalPosition(local);
        return b;
    };
    GameObject* hips = bone("Hips", hero, {0, 1, 0});
    // Heights add up from hips at 1: the head ends at 1.5 and both arms start at 1.35.
    GameObject* s1 = bone("Spine_01", hips, {0, 0.1f, 0});
    GameObject* s2 = bone("Spine_02", s1, {0, 0.1f, 0});
    GameObject* s3 = bone("Spine_03", s2, {0, 0.1f, 0});
    GameObject* neck = bone("Neck", s3, {0, 0.1f, 0});
    bone("Head", neck, {0, 0.1f, 0});
    GameObject* la = bone("LeftArm", s3, {-0.2f, 0.05f, 0});
    GameObject* lf = bone("LeftForeArm", la, {-0.3f, 0, 0});
    bone("LeftHand", lf, {-0.25f, 0, 0.1f});  // a slightly bent elbow
    GameObject* ra = bone("RightArm", s3, {0.2f, 0.05f, 0});
    GameObject* rf = bone("RightForeArm", ra, {0.3f, 0, 0});
    bone("RightHand", rf, {0.3f, 0, 0});
    return hero;
}

AnimatorController* MakeController(World& world, const char* json) {
    static int n = 0;
    auto* c = world.assets().Create<AnimatorController>("inline/controller" + std::to_string(++n) + ".json");
    // The last two arguments make bad JSON throw and allow comments in the text.
    c->Load(Json::parse(json, nullptr, true, true));
    return c;
}

}  // namespace rescate::test

/*
 * Answers a character controller's queries from public fields and stores its commands in fields
 * too, so a test plays both world and observer. Velocity, capsule height and capsule centre work
 * both ways: a setter overwrites what the next query returns, including the test's starting value.
 * Forces and triggers pile up in call order, while floats and bools hold the latest value for each
 * name. No physics runs here, so a recorded force leaves the velocity as it was.
 */
#pragma once
// CharacterWorld without physics or animation: the test sets what the queries find and reads
// what the controller asked of the body, capsule and animator.
#include <map>
#include <vector>

#include "character/CharacterWorld.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace rescate::test {

struct FakeCharacterWorld : CharacterWorld {
    bool ground = true;     // the ground ray hits
    bool ceiling = false;   // the headroom cast hits
    bool pointerHit = false;
    Vec3 pointerPoint{0};
    Vec3 vel{0};
    std::vector<Vec3> forces;
    float radius = 0.3f, height = 1.8f;
    Vec3 center{0, 0.9f, 0};
    std::map<std::string, float> floats;
    // SmoothDamp's running speed for each float, kept between calls because the damping carries on
    // from it.
    std::map<std::string, float> floatVel;
    std::map<std::string, bool> bools;
    std::vector<std::string> triggers;
    Name state{"Grounded"};
    bool rootMotion = true;
    float animSpeed = 1;
    Vec3 rootDelta{0};
    std::map<const Behaviour*, Vec2> sticks;
    GameObject* camera = nullptr;
    float lastGroundLength = 0;

    bool Raycast(const Vec3&, const Vec3& dir, float length, uint32_t, Vec3* point) override {
        // Direction tells the two rays apart: straight down has y = -1 and is a ground ray, while
        // PointerRay's -0.6 falls through to the pointer answer. A ground hit leaves point
        // unwritten.
        if (dir.y < -0.9f) {
            lastGroundLength = length;
            return ground;
        }
        if (pointerHit && point) *point = pointerPoint;
        return pointerHit;
    }
    bool SphereCast(const Vec3&, float, const Vec3&, float) override { return ceiling; }
    Vec3 gravity() const override { return {0, -9.81f, 0}; }
    Vec3 velocity() const override { return vel; }
    void SetVelocity(const Vec3& v) override { vel = v; }
    void AddForce(const Vec3& f) override { forces.push_back(f); }
    void FreezeRotation() override {}
    float capsuleRadius() const override { return radius; }
    float capsuleHeight() const override { return height; }
    Vec3 capsuleCenter() const override { return center; }
    void SetCapsule(float h, const Vec3& c) override {
        height = h;
        center = c;
    }
    void SetFloat(Name n, float target, float damp, float dt) override {
        // A name not seen before starts at 0 with speed 0, since operator[] inserts a zero.
        floats[n.str()] = math::SmoothDamp(floats[n.str()], target, floatVel[n.str()], damp, dt);
    }
    void SetBool(Name n, bool v) override { bools[n.str()] = v; }
    void SetTrigger(Name n) override { triggers.push_back(n.str()); }
    Name CurrentState() const override { return state; }
    void SetApplyRootMotion(bool on) override { rootMotion = on; }
    void SetAnimatorSpeed(float s) override { animSpeed = s; }
    Vec3 rootMotionDelta() const override { return rootDelta; }
    bool mainCameraExists() const override { return camera != nullptr; }
    GameObject* CameraUnder(GameObject&) const override { return camera; }
    bool PointerRay(Vec3& o, Vec3& d) const override {
        o = {0, 20, 0};
        d = {0, -0.6f, 0.8f};  // slanted, unlike the ground ray
        return true;
    }
    Vec2 StickValue(const Ref<Behaviour>& s) const override {
        // A const method can't use operator[], hence find; a stick the test never set reads as
        // centred.
        auto it = sticks.find(s.get());
        return it == sticks.end() ? Vec2(0) : it->second;
    }
    bool StickPresent(const Ref<Behaviour>& s) const override { return s.alive(); }
    void SetMaterialColor(const Ref<Behaviour>&, Name, const Color&) override {}
};

}  // namespace rescate::test

#pragma once
// A sphere query that tells everything in a radius it was caught in a blast ("AddDamage").
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace rescate {

class Collider;

class CheckOverlap : public Behaviour {
    RESCATE_CLASS(CheckOverlap, Behaviour)
public:
    // Sends "AddDamage" (receiver required) to the object of every collider within `radius`
    // metres of `center`, once per collider.
    void ExplosionDamage(const Vec3& center, float radius);

private:
    std::vector<Collider*> found_;
};

}  // namespace rescate

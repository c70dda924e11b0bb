#pragma once
// What OnCollisionEnter receives: the other side and where the two touched.
#include <array>

#include "platform/core/Math.h"

namespace rescate {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};  // points from the other collider towards this one
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    static constexpr int kMaxContacts = 4;
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other body, null when static
    Vec3 relativeVelocity{0};        // the other's velocity relative to this one's
    std::array<ContactPoint, kMaxContacts> contacts{};
    int contactCount = 0;

    GameObject* gameObject() const;
    Transform* transform() const;
    const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

}  // namespace rescate

#pragma once
#include "platform/core/Math.h"

namespace rescate {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// What a ray or sphere cast found. For a sphere cast, `point` is where the sphere touched.
struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;

    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

// Whether trigger colliders count in a query.
enum class QueryTriggers { Collide, Ignore };

// Layer masks: bit i stands for layer i.
inline constexpr unsigned kAllLayers = 0xFFFFFFFFu;

}  // namespace rescate

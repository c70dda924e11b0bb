#pragma once
// A box or an upright cylinder that cuts its footprint out of the navigation mesh while
// `carving` is on (a locked door), so agents path around it. The cut follows the object when
// it moves farther than carvingMoveThreshold; changes take effect in the same frame.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace rescate {

class NavMeshObstacle : public Behaviour {
    RESCATE_CLASS(NavMeshObstacle, Behaviour)
public:
    enum class Shape { Cylinder, Box };

    Shape shape = Shape::Box;
    Vec3 center{0};                     // local to the object, metres
    Vec3 size{1, 1, 1};                 // box size, local metres
    float radius = 0.5f;                // cylinder radius, local metres
    float height = 2.0f;                // cylinder height, local metres
    bool carving = false;               // cut the mesh while on
    float carvingMoveThreshold = 0.1f;  // metres the object moves before the cut is redone

    // Whether the cut is in the mesh now.
    bool carved() const { return ref_ != 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    unsigned int ref_ = 0;
    Vec3 placedAt_{0};
    Vec3 placedSize_{0};
    float placedYaw_ = 0;
};

}  // namespace rescate

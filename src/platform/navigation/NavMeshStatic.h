#pragma once
// Marks an object and its children for the navigation mesh build: their solid colliders are
// walkable geometry even with a kinematic body or off the scene's navigation layers; with
// `exclude` set they are left out instead.
#include "platform/core/Behaviour.h"

namespace rescate {

class NavMeshStatic : public Behaviour {
    RESCATE_CLASS(NavMeshStatic, Behaviour)
public:
    bool exclude = false;
};

}  // namespace rescate

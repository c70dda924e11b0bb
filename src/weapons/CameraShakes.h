#pragma once
// The follow camera a weapon or projectile shakes: the one named "PlayerCamera", else the
// shared one named "MutiplayerCamera" (a kind of follow camera).
#include "platform/core/Handle.h"

namespace rescate {

class Behaviour;
class World;

class CameraShakes {
public:
    static Behaviour* FindPlayerCamera(World& world, bool alsoMultiplayer);
    static void Shake(Behaviour* camera, float factor, float duration);
    static void ExplosionShake(Behaviour* camera, float factor, float duration);
};

}  // namespace rescate

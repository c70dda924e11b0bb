#pragma once
// The follow camera a weapon or projectile shakes: the one named "PlayerCamera", else the
// shared one named "MutiplayerCamera" (a kind of follow camera).
namespace rescate {

class PrTopDownCamera;
class World;

class CameraShakes {
public:
    static PrTopDownCamera* FindPlayerCamera(World& world, bool alsoMultiplayer);
};

}  // namespace rescate

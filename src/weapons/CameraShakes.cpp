/*
 * Looks the follow camera up by object name. An existing "PlayerCamera" object ends the search,
 * whatever its component lookup gives, so callers must be ready for null.
 */
#include "weapons/CameraShakes.h"

#include "cameras/PrTopDownCamera.h"
#include "platform/core/World.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

PrTopDownCamera* CameraShakes::FindPlayerCamera(World& world, bool alsoMultiplayer) {
    if (GameObject* go = world.Find(names::PlayerCamera)) return go->GetComponent<PrTopDownCamera>();
    if (alsoMultiplayer)
        if (GameObject* go = world.Find(names::MutiplayerCamera)) return go->GetComponent<PrTopDownCamera>();
    return nullptr;
}

}  // namespace rescate

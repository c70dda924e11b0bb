#include "weapons/CameraShakes.h"

#include "platform/core/World.h"
#include "weapons/TagsAndMessages.h"

#if __has_include("cameras/PrTopDownCamera.h")
#include "cameras/PrTopDownCamera.h"
#define RESCATE_HAVE_CAMERA 1
#endif

namespace rescate {

Behaviour* CameraShakes::FindPlayerCamera(World& world, bool alsoMultiplayer) {
#ifdef RESCATE_HAVE_CAMERA
    if (GameObject* go = world.Find(names::PlayerCamera)) return go->GetComponent<PrTopDownCamera>();
    if (alsoMultiplayer)
        if (GameObject* go = world.Find(names::MutiplayerCamera)) return go->GetComponent<PrTopDownCamera>();
#endif
    return nullptr;
}

void CameraShakes::Shake(Behaviour* camera, float factor, float duration) {
#ifdef RESCATE_HAVE_CAMERA
    if (auto* c = dynamic_cast<PrTopDownCamera*>(camera)) c->Shake(factor, duration);
#endif
}

void CameraShakes::ExplosionShake(Behaviour* camera, float factor, float duration) {
#ifdef RESCATE_HAVE_CAMERA
    if (auto* c = dynamic_cast<PrTopDownCamera*>(camera)) c->ExplosionShake(factor, duration);
#endif
}

}  // namespace rescate

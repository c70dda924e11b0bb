/*
 * Registers the component as its world's listener on enable; on disable it withdraws only while it
 * still holds that place.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(AudioListener) {}

void AudioListener::OnEnable() { AudioSystem::Of(world()).SetListener(this); }

void AudioListener::OnDisable() {
    if (AudioSystem* a = world().system<AudioSystem>(); a && a->listener() == this) a->SetListener(nullptr);
}

}  // namespace rescate

/*
 * Turns a component's settings into AudioSystem voices. Play keeps the id of one voice in voice_,
 * and LateUpdate keeps refreshing that voice with the current settings and position. PlayOneShot
 * keeps no id, so its sounds cannot be stopped or changed from here. A voice_ of 0 means the
 * source has no voice of its own.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(AudioSource) {
    r.field("clip", &AudioSource::clip);
    r.field("volume", &AudioSource::volume);
    r.field("loop", &AudioSource::loop);
    r.field("playOnAwake", &AudioSource::playOnAwake);
    r.field("spatial", &AudioSource::spatial);
    r.field("music", &AudioSource::music);
    r.field("mute", &AudioSource::mute);
    r.field("minDistance", &AudioSource::minDistance);
    r.field("maxDistance", &AudioSource::maxDistance);
    r.message<&AudioSource::Play>("Play");
    r.message<&AudioSource::Stop>("Stop");
}

namespace {
// Muting sends volume 0 instead of stopping, so the voice of Play runs on silently and is heard
// again once unmuted.
AudioSystem::Sound SoundOf(const AudioSource& s, float scale, bool loop) {
    AudioSystem::Sound out;
    out.volume = s.mute ? 0.0f : s.volume * scale;
    out.loop = loop;
    out.group = s.music ? AudioSystem::Group::Music : AudioSystem::Group::Effects;
    out.spatial = s.spatial;
    out.position = s.transform().position();
    out.minDistance = s.minDistance;
    out.maxDistance = s.maxDistance;
    return out;
}
}  // namespace

void AudioSource::Play() {
    AudioSystem& audio = AudioSystem::Of(world());
    // Ends the earlier voice first, so repeated calls never layer the source's own clip; id 0 is
    // ignored by Stop.
    audio.Stop(voice_);
    voice_ = clip.empty() ? 0 : audio.Play(clip, SoundOf(*this, 1, loop));
}

void AudioSource::Stop() {
    // Looks the system up rather than calling Of, so stopping never creates one.
    if (AudioSystem* a = world().system<AudioSystem>()) a->Stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    AudioSystem* a = world().system<AudioSystem>();
    return a && voice_ != 0 && a->IsPlaying(voice_);
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    if (clipName.empty()) return;
    AudioSystem::Of(world()).Play(clipName, SoundOf(*this, volumeScale, false));
}

void AudioSource::OnEnable() {
    if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::LateUpdate() {
    if (voice_ == 0) return;
    AudioSystem* a = world().system<AudioSystem>();
    // Forgets the id of a clip that has ended, so later frames return early.
    if (!a || !a->IsPlaying(voice_)) {
        voice_ = 0;
        return;
    }
    a->SetVoice(voice_, SoundOf(*this, 1, loop));
}

}  // namespace rescate

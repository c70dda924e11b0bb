#pragma once
// A sound emitter on an object: its own clip (played on enable when playOnAwake, looping or
// not) and one-shot clips over it. Spatial sources are heard from the listener's place.
#include <string>

#include "platform/core/Behaviour.h"

namespace rescate {

class AudioSource : public Behaviour {
    RESCATE_CLASS(AudioSource, Behaviour)
public:
    std::string clip;          // clip name, e.g. "sounds/door.wav"
    float volume = 1;          // 0..1
    bool loop = false;
    bool playOnAwake = true;
    bool spatial = false;      // false: heard the same everywhere
    bool music = false;        // music volume instead of the effects volume
    bool mute = false;
    float minDistance = 5;     // world units, spatial only
    float maxDistance = 60;

    void Play();
    void Stop();
    bool isPlaying() const;
    int voice() const { return voice_; }  // of Play, for AudioSystem's queries
    // Plays `clipName` once at volume × volumeScale; it finishes even if the source goes away.
    void PlayOneShot(const std::string& clipName, float volumeScale = 1);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    int voice_ = 0;
};

}  // namespace rescate

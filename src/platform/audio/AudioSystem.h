#pragma once
// Sound for one world on SDL2_mixer. The device opens on the first sound played; when there
// is none (no sound card, a failing driver) the game runs silent and says so once. A headless
// world (World's default; the app's windowed run clears it) stays silent without trying.
// Clips are named as data writes them: "sounds/shot.wav", "sounds/shot" or "shot"; they are
// read from the folder the build synthesises them into (see sound folders below) and kept.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/WorldSystem.h"

struct Mix_Chunk;

namespace rescate {

class AudioListener;

class AudioSystem : public WorldSystem {
public:
    const char* profileName() const override { return "Audio"; }
    enum class Group { Effects, Music };
    struct Sound {
        float volume = 1;       // 0..1, times the group and master volumes
        bool loop = false;
        Group group = Group::Effects;
        bool spatial = false;   // attenuated and panned from the listener
        Vec3 position{0};
        float minDistance = 5;  // full volume up to here (world units)
        float maxDistance = 60; // silent from here on
    };

    static AudioSystem& Of(World& world);
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    // A voice id (> 0), or 0 when nothing plays (silent, unknown clip, all channels busy).
    int Play(std::string_view clip, const Sound& sound);
    void Stop(int voice);
    bool IsPlaying(int voice) const;
    void SetVoice(int voice, const Sound& sound);  // moves or re-levels a playing voice
    // The level a playing voice is heard at, 0..1 (volumes, distance), and its pan -1..1.
    float VoiceLevel(int voice) const;
    float VoicePan(int voice) const;

    void SetMasterVolume(float v);
    void SetEffectsVolume(float v);
    void SetMusicVolume(float v);
    float masterVolume() const { return master_; }
    float effectsVolume() const { return effects_; }
    float musicVolume() const { return music_; }

    void SetListener(AudioListener* listener);
    AudioListener* listener() const;

    // Opens the device now if it is not open; false when the game is silent.
    bool EnsureDevice();
    bool silent() const { return state_ != State::Open && state_ != State::Closed; }
    // Silent for good without trying a device and without a log line (headless runs).
    void Disable();
    int playingVoices() const;

    // Where clips are looked for, first match wins: the folder given here, $RESCATE_SOUNDS,
    // the build's sound folder, "sounds" beside the executable.
    static void SetSoundFolder(std::string folder);
    // The file a clip name stands for, or empty when the name is not a plain clip name
    // (absolute, "..", odd characters) or no such file exists.
    static std::string ClipFile(std::string_view clip);

    void OnLateFrame(float dt) override;

private:
    enum class State { Closed, Open, Failed, Disabled };
    void Close();
    struct Voice {
        int id = 0;
        int channel = -1;
        Sound sound;
    };
    Mix_Chunk* Chunk(std::string_view clip);
    void Apply(const Voice& v) const;
    void LevelAndPan(const Sound& s, float& level, float& pan) const;
    const Voice* Find(int voice) const;
    bool Alive(const Voice& v) const;

    World& world_;
    State state_ = State::Closed;
    float master_ = 1, effects_ = 1, music_ = 1;
    Ref<AudioListener> listener_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: known to be missing
    std::vector<Voice> voices_;
    int nextId_ = 1;
};

}  // namespace rescate

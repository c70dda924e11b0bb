/*
 * Plays named clips on SDL_mixer channels for one world. Play opens the device on demand, fetches
 * the cached chunk, takes a free channel and records a Voice; OnLateFrame drops finished voices
 * and re-applies level and pan to the rest. The device and its channels are shared by the process,
 * so g_deviceUsers counts the systems that have it open and g_owners says which system and voice
 * last took each channel.
 */
#include "platform/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/audio/AudioListener.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace rescate {
namespace {
constexpr int kChannels = 32;

// The device is shared by every world of the process; channels remember which voice of which
// system they play, so a reused channel is never mistaken for an old voice.
int g_deviceUsers = 0;
struct ChannelOwner {
    const AudioSystem* system = nullptr;
    int voice = 0;
};
ChannelOwner g_owners[kChannels];

std::string& SoundFolderOverride() {
    static std::string folder;
    return folder;
}

// Accepts relative names made of letters, digits, '_', '-', '.' and '/', whose parts are neither
// empty nor "." or "..". For example "a/b.wav" passes, while "/a", "a//b" and "../b" fail.
bool PlainClipName(std::string_view s) {
    if (s.empty() || s.front() == '/') return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '/')) return false;
    size_t start = 0;
    // The <= gives the empty part after a trailing slash its own pass, so "a/" is refused.
    while (start <= s.size()) {
        size_t end = s.find('/', start);
        std::string_view part = s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

// NaN has to be caught first because std::clamp would hand it back unchanged; infinities become 0
// as well.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

AudioSystem& AudioSystem::Of(World& world) {
    if (AudioSystem* a = world.system<AudioSystem>()) return *a;
    return world.AddSystem<AudioSystem>(world);
}

AudioSystem::AudioSystem(World& world) : world_(world) {}

AudioSystem::~AudioSystem() { Close(); }

void AudioSystem::Disable() {
    Close();
    state_ = State::Disabled;
}

void AudioSystem::Close() {
    // Only an open system has counted itself in g_deviceUsers, so this check keeps the count right
    // when Close runs again from the destructor.
    if (state_ != State::Open) return;
    state_ = State::Closed;
    // Order matters here: channels are halted before the chunks they play are freed, and chunks
    // are freed before the last user closes the device.
    for (const Voice& v : voices_)
        if (Alive(v)) Mix_HaltChannel(v.channel);
    for (int c = 0; c < kChannels; ++c)
        if (g_owners[c].system == this) g_owners[c] = {};
    for (auto& [name, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    chunks_.clear();
    voices_.clear();
    if (--g_deviceUsers == 0) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioSystem::EnsureDevice() {
    if (state_ == State::Open) return true;
    // Failed and Disabled are final, so a missing device is tried and reported once per system,
    // not on each sound.
    if (state_ != State::Closed) return false;
    if (world_.headless()) {
        // Nobody listens to a headless run (tests, bots, replays): no device, nothing said.
        state_ = State::Disabled;
        return false;
    }
    if (g_deviceUsers == 0) {
        std::string why;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            why = Mix_GetError();
            // Undoes the successful init above, because this path counts no user and Close will
            // not do it later.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (!why.empty()) {
            state_ = State::Failed;
            Log::Warn("Audio: no sound device (" + why + "); the game runs silent");
            return false;
        }
        Mix_AllocateChannels(kChannels);
        for (auto& o : g_owners) o = {};
    }
    ++g_deviceUsers;
    state_ = State::Open;
    return true;
}

void AudioSystem::SetSoundFolder(std::string folder) { SoundFolderOverride() = std::move(folder); }

// Drops one leading "sounds/" and adds ".wav" when it is missing, so "sounds/shot", "shot" and
// "shot.wav" all look for "shot.wav" in the folders, in the order they are pushed.
std::string AudioSystem::ClipFile(std::string_view clip) {
    if (!PlainClipName(clip)) return {};
    std::string name(clip);
    if (name.rfind("sounds/", 0) == 0) name = name.substr(7);
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".wav") != 0) name += ".wav";
    std::vector<std::string> folders;
    if (!SoundFolderOverride().empty()) folders.push_back(SoundFolderOverride());
    if (const char* env = std::getenv("RESCATE_SOUNDS"); env && *env) folders.push_back(env);
    // An installed game has its own sounds; the build folder compiled in may be long gone.
    if (std::string data = AssetDatabase::InstalledDataDir(); !data.empty()) folders.push_back(data + "/sounds");
#ifdef RESCATE_SOUND_DIR
    folders.push_back(RESCATE_SOUND_DIR);
#endif
    // SDL hands over ownership of this string, so it is released with SDL_free after copying.
    if (char* base = SDL_GetBasePath()) {
        folders.push_back(std::string(base) + "sounds");
        SDL_free(base);
    }
    std::error_code ec;
    for (const std::string& f : folders) {
        std::string path = f + "/" + name;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

// The key is the name as written, so "shot" and "sounds/shot" each load their own chunk. Chunks
// stay loaded until Close, as playing channels point into them.
Mix_Chunk* AudioSystem::Chunk(std::string_view clip) {
    std::string key(clip);
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    std::string file = ClipFile(clip);
    if (file.empty()) {
        Log::Warn("Audio: no sound clip named '" + key + "'");
    } else if (!(chunk = Mix_LoadWAV(file.c_str()))) {
        Log::Warn("Audio: cannot read " + file + " (" + Mix_GetError() + ")");
    }
    chunks_[key] = chunk;  // a missing clip is reported once
    return chunk;
}

int AudioSystem::Play(std::string_view clip, const Sound& sound) {
    if (!EnsureDevice()) return 0;
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return 0;
    std::erase_if(voices_, [&](const Voice& v) { return !Alive(v); });
    // Channel -1 asks for any free one; a loop count of -1 repeats forever and 0 plays once.
    int channel = Mix_PlayChannel(-1, chunk, sound.loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0;  // every channel busy: this one is dropped
    Voice v{nextId_++, channel, sound};
    // Overwrites the claim of the voice that used this channel before, which is what makes Alive
    // false for that older voice while the new sound plays.
    g_owners[channel] = {this, v.id};
    Apply(v);
    voices_.push_back(v);
    return v.id;
}

// Both system and id are compared because every system numbers its voices from 1, so two worlds
// can hold equal ids. Mix_Playing alone would also be true for a sound that has since reused the
// channel.
bool AudioSystem::Alive(const Voice& v) const {
    return v.channel >= 0 && g_owners[v.channel].system == this && g_owners[v.channel].voice == v.id &&
           Mix_Playing(v.channel);
}

// The entry stays in voices_ until the next purge; once its channel is halted, Alive already
// rejects it.
void AudioSystem::Stop(int voice) {
    if (voice == 0 || state_ != State::Open) return;
    for (const Voice& v : voices_)
        if (v.id == voice && Alive(v)) Mix_HaltChannel(v.channel);
}

bool AudioSystem::IsPlaying(int voice) const { return Find(voice) != nullptr; }

void AudioSystem::SetVoice(int voice, const Sound& sound) {
    for (Voice& v : voices_)
        if (v.id == voice && Alive(v)) {
            v.sound = sound;
            Apply(v);
        }
}

// The level falls in a straight line between the two distances: with 5 and 60, a sound 32.5 away
// gets 1 - 27.5 / 55 = 0.5 of its volume. With no listener, a spatial sound is neither attenuated
// nor panned.
void AudioSystem::LevelAndPan(const Sound& s, float& level, float& pan) const {
    level = Clamp01(s.volume) * master_ * (s.group == Group::Music ? music_ : effects_);
    pan = 0;
    if (AudioListener* l = listener(); l && s.spatial) {
        Vec3 d = s.position - l->transform().position();
        float dist = glm::length(d);
        // Equal or reversed distances still leave hi above lo, so the fall-off has a width to
        // divide by.
        float lo = std::max(0.0f, s.minDistance), hi = std::max(lo + 0.001f, s.maxDistance);
        level *= dist <= lo ? 1.0f : dist >= hi ? 0.0f : 1.0f - (dist - lo) / (hi - lo);
        // Pan is the part of the direction that lies along the listener's right axis. At the
        // listener's own position there is no direction, so it stays 0.
        if (dist > 1e-4f) pan = std::clamp(glm::dot(d / dist, l->transform().right()), -1.0f, 1.0f);
    }
}

const AudioSystem::Voice* AudioSystem::Find(int voice) const {
    if (voice == 0 || state_ != State::Open) return nullptr;
    for (const Voice& v : voices_)
        if (v.id == voice) return Alive(v) ? &v : nullptr;
    return nullptr;
}

float AudioSystem::VoiceLevel(int voice) const {
    float level = 0, pan = 0;
    if (const Voice* v = Find(voice)) LevelAndPan(v->sound, level, pan);
    return level;
}

float AudioSystem::VoicePan(int voice) const {
    float level = 0, pan = 0;
    if (const Voice* v = Find(voice)) LevelAndPan(v->sound, level, pan);
    return pan;
}

void AudioSystem::Apply(const Voice& v) const {
    float level = 0, pan = 0;
    LevelAndPan(v.sound, level, pan);
    Mix_Volume(v.channel, static_cast<int>(std::lround(level * MIX_MAX_VOLUME)));
    // Panning only lowers the far side: pan 0.5 gives left 128 and right 255, since 1.5 is clamped
    // to 1.
    auto side = [](float x) { return static_cast<Uint8>(std::lround(255.0f * std::clamp(x, 0.0f, 1.0f))); };
    Mix_SetPanning(v.channel, side(1 - pan), side(1 + pan));
}

int AudioSystem::playingVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return Alive(v); }));
}

void AudioSystem::SetMasterVolume(float v) { master_ = Clamp01(v); }
void AudioSystem::SetEffectsVolume(float v) { effects_ = Clamp01(v); }
void AudioSystem::SetMusicVolume(float v) { music_ = Clamp01(v); }

void AudioSystem::SetListener(AudioListener* l) { listener_ = l; }
AudioListener* AudioSystem::listener() const { return listener_.get(); }

void AudioSystem::OnLateFrame(float) {
    if (state_ != State::Open) return;
    // Purging comes first because Apply does not check ownership and would change a channel that
    // another voice now uses.
    std::erase_if(voices_, [&](const Voice& v) { return !Alive(v); });
    // Volumes and the listener may have moved since the voices started.
    for (const Voice& v : voices_) Apply(v);
}

}  // namespace rescate

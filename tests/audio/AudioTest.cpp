/*
 * Plays real AudioSource components in a World and checks what the AudioSystem reports about
 * voices, levels, pan and log messages. Two ten-second clips are rendered once for the suite into
 * a temporary folder, and each test starts with SDL's dummy driver, that folder and an empty log
 * capture. Tests build sources through Source(), start them, then read the result from the source
 * or from AudioSystem::Of(world). The driver name and sound folder are process-wide and outlive a
 * test's World, so SetUp sets both again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "synth/SfxSynth.h"

namespace rescate::test {
namespace {
namespace fs = std::filesystem;

// Long fixture clips, so nothing ends on its own while a test looks at it.
class Audio : public ::testing::Test {
protected:
    // The process id in the folder name keeps parallel runs apart. No directory is made here, so
    // the writes rely on WriteWav to create it. A failed ASSERT returns at once and leaves later
    // clips unwritten.
    static void SetUpTestSuite() {
        folder = fs::temp_directory_path() / ("rescate-audio-" + std::to_string(::getpid()));
        for (const char* name : {"hum", "buzz"}) {
            nlohmann::json p = {{"duration", 10}, {"sampleRate", 8000},
                                {"layers", {{{"wave", "sine"}, {"freq", 220}, {"volume", 0.3}}}}};
            std::string error;
            SfxSynth::Clip clip;
            ASSERT_TRUE(SfxSynth::Render(p, clip, error)) << error;
            ASSERT_TRUE(SfxSynth::WriteWav((folder / (std::string(name) + ".wav")).string(), clip, error)) << error;
        }
    }
    static void TearDownTestSuite() {
        AudioSystem::SetSoundFolder("");
        fs::remove_all(folder);
    }
    // The last argument of setenv forces an overwrite, which replaces a driver name left behind by
    // the test without a device.
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioSystem::SetSoundFolder(folder.string());
        Log::ClearCapture();
        world.SetRunMode(false, false);  // as the windowed game runs
    }
    // The playOnAwake argument never reaches the component: the field is set to false either way,
    // and a true argument calls Play() directly once the clip name is in place. Pass false when
    // more fields must be set before playback starts.
    AudioSource& Source(const char* name, const char* clip, bool playOnAwake, Vec3 at = Vec3(0)) {
        GameObject* go = world.CreateObject(name);
        go->transform().SetPosition(at);
        AudioSource* s = go->AddComponent<AudioSource>();
        s->clip = clip;
        s->playOnAwake = false;
        if (playOnAwake) s->Play();
        return *s;
    }

    // Static because SetUpTestSuite runs before any fixture object exists and can't reach instance
    // members.
    static inline fs::path folder;
    World world;
};

TEST_F(Audio, SourcesPlayOnTheDummyDeviceWithoutError) {
    AudioSource& a = Source("A", "sounds/hum.wav", true);
    EXPECT_TRUE(a.isPlaying());
    a.PlayOneShot("buzz", 0.5f);
    AudioSystem& audio = AudioSystem::Of(world);
    EXPECT_FALSE(audio.silent());
    // One voice belongs to the source and one to the one-shot. Stop() below ends only the first,
    // so the count drops from 2 to 1.
    EXPECT_EQ(audio.playingVoices(), 2);
    world.RunFrames(3);
    EXPECT_TRUE(a.isPlaying());
    a.Stop();
    EXPECT_FALSE(a.isPlaying());
    EXPECT_EQ(audio.playingVoices(), 1) << "the one-shot plays on";

    // Playing from data: a source that plays on enable, and the stock clips of the build.
    AudioSystem::SetSoundFolder("");
    GameObject* go = world.CreateObject("Door");
    AudioSource* door = go->AddComponent<AudioSource>();
    door->clip = "sounds/door.wav";
    door->loop = true;
    // Nothing calls Play() on this source. Clip and loop were set after AddComponent, so switching
    // the object off and on makes it enable again with both in place.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(door->isPlaying());
    world.Destroy(go);
    world.RunFrames(1);
    // The capture was last cleared in SetUp, so this covers the dummy-device half of the test as
    // well as the stock clip.
    EXPECT_EQ(Log::CountContaining("Audio:"), 0u);
}

TEST_F(Audio, VolumesDistanceAndPanShapeTheLevel) {
    GameObject* cam = world.CreateObject("Camera");
    cam->AddComponent<AudioListener>();
    AudioSystem& audio = AudioSystem::Of(world);
    audio.SetMasterVolume(0.5f);
    audio.SetEffectsVolume(0.8f);
    audio.SetMusicVolume(0.25f);
    // Levels are the product of the gains and leave out the clip's own 0.3 layer volume. With
    // master 0.5 and effects 0.8 the full level is 0.4, and half way to silence it is 0.2. The
    // listener sits at the origin, so positive x pans to +1, negative x to -1, and a source
    // straight ahead stays at 0.
    struct Case {
        Vec3 at;
        bool spatial, music;
        float level, pan;
    } cases[] = {
        {{0, 0, 0}, false, false, 0.4f, 0},       // master × effects
        {{0, 0, 0}, false, true, 0.125f, 0},      // master × music
        {{100, 0, 0}, false, false, 0.4f, 0},     // not spatial: distance does not matter
        {{3, 0, 0}, true, false, 0.4f, 1},        // inside the full-volume distance, on the right
        {{-32.5f, 0, 0}, true, false, 0.2f, -1},  // half way to silence, on the left
        {{0, 0, 61}, true, false, 0, 0},          // beyond the last distance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
        // Created without playing, so that spatial, music and loop are already set when Play()
        // starts the voice.
        AudioSource& s = Source("S", "hum", false, c.at);
        s.spatial = c.spatial;
        s.music = c.music;
        s.loop = true;
        s.Play();
        EXPECT_NEAR(audio.VoiceLevel(s.voice()), c.level, 1e-4f);
        EXPECT_NEAR(audio.VoicePan(s.voice()), c.pan, 1e-4f);
        world.Destroy(&s.gameObject());
        world.RunFrames(1);
    }
    // A source that moves is heard from where it is now.
    AudioSource& moving = Source("M", "hum", false, {0, 0, 100});
    moving.spatial = true;
    moving.loop = true;
    moving.Play();
    // Out of range is exactly zero, yet the voice has to stay alive: one frame after the move it
    // is expected back at 0.4.
    EXPECT_EQ(audio.VoiceLevel(moving.voice()), 0);
    moving.transform().SetPosition({0, 0, 1});
    world.RunFrames(1);
    EXPECT_NEAR(audio.VoiceLevel(moving.voice()), 0.4f, 1e-4f);
    audio.SetMasterVolume(7);  // out of range is clamped, not amplified
    EXPECT_EQ(audio.masterVolume(), 1);
}

TEST_F(Audio, UnknownOrUnsafeClipNamesAreSilentAndReportedOnce) {
    AudioSource& a = Source("A", "nothing-here", false);
    // Six attempts through two different calls must share a single log line.
    for (int i = 0; i < 3; ++i) {
        a.Play();
        a.PlayOneShot("nothing-here");
    }
    EXPECT_FALSE(a.isPlaying());
    EXPECT_EQ(Log::CountContaining("nothing-here"), 1u);
    // "sounds/../../hum" climbs out after a valid prefix, so checking only the start of a name
    // would let it through.
    for (const char* bad : {"../hum", "/etc/hostname", "sounds/../../hum", "hum;rm", ""})
        EXPECT_EQ(AudioSystem::ClipFile(bad), "") << bad;
    // The counterpart to the refusals. The fixture's hum.wav lies directly in the folder, so the
    // "sounds/" prefix must not be looked up as a subfolder.
    EXPECT_NE(AudioSystem::ClipFile("sounds/hum.wav"), "");
}

TEST_F(Audio, WithoutADeviceTheGameIsSilentAndSaysSoOnce) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // SetUp had already chosen the dummy driver, so this test depends on the device being opened
    // no earlier than the first use of sound.
    AudioSource& a = Source("A", "hum", true);
    AudioSource& b = Source("B", "buzz", true);
    for (int i = 0; i < 5; ++i) {
        a.PlayOneShot("buzz");
        b.Play();
        world.RunFrames(1);
    }
    EXPECT_FALSE(a.isPlaying());
    EXPECT_TRUE(AudioSystem::Of(world).silent());
    EXPECT_EQ(Log::CountContaining("Audio: no sound device"), 1u);
    // Equal to the count above, so the missing device is the sole audio message after twelve
    // attempts to play.
    EXPECT_EQ(Log::CountContaining("Audio:"), 1u);

    // Headless runs, and a world whose sound was switched off, try no device and say nothing.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::ClearCapture();
    // The dummy driver would work here, so the silence comes from the run mode or from Disable(),
    // which is called before the first Play().
    for (bool headless : {true, false}) {
        World w;
        w.SetRunMode(headless, false);
        if (!headless) AudioSystem::Of(w).Disable();
        AudioSource* c = w.CreateObject("C")->AddComponent<AudioSource>();
        c->clip = "hum";
        c->Play();
        EXPECT_FALSE(c->isPlaying());
        EXPECT_TRUE(AudioSystem::Of(w).silent());
    }
    EXPECT_EQ(Log::CountContaining("Audio:"), 0u);
}

}  // namespace
}  // namespace rescate::test

// The game executable: a window by default, or a headless run for tests, bots and replays.
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "AppOptions.h"
#include "Report.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/store/Store.h"

#if __has_include("platform/render/Display.h")
#include "platform/audio/AudioSystem.h"
#include "platform/input/SdlInputBackend.h"
#include "platform/input/UserSettings.h"
#include "platform/render/Display.h"
#define RESCATE_HAVE_DISPLAY 1
#endif

using namespace rescate;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

std::string AssetRoot() {
    if (const char* env = std::getenv("RESCATE_ASSETS"); env && *env) return env;
    return std::string(RESCATE_SOURCE_DIR) + "/assets";
}

int FramesToRun(const AppOptions& o, const ScriptedInput* script) {
    if (o.frames >= 0) return o.frames;
    if (o.seconds >= 0) return static_cast<int>(std::ceil(o.seconds / kFrame - 1e-4f));
    if (o.demo) return 60 * 30;
    if (script && !script->events().empty()) return script->lastFrame() + 60;
    return 600;
}

bool WriteReport(const std::string& path, const nlohmann::json& report) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp);
        if (!out) return false;
        out << report.dump(2) << "\n";
        if (!out.good()) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

int RunHeadless(World& world, const AppOptions& o, const ScriptedInput* script, Store* store) {
    int frames = FramesToRun(o, script);
    int ran = 0;
    while (ran < frames && !world.quitRequested()) {
        world.Step(kFrame);
        ++ran;
    }
    if (!o.report.empty()) {
        if (!WriteReport(o.report, BuildReport(world, store, ran, o.seed, o.watch))) {
            std::fprintf(stderr, "rescate: cannot write the report to %s\n", o.report.c_str());
            return 1;
        }
    }
    std::printf("Ran %d frames of %s (%.2f s of game time)\n", ran, world.scenes().activeSceneName().c_str(),
                world.time().time);
    return 0;
}

#ifdef RESCATE_HAVE_DISPLAY
int RunWindowed(World& world, const AppOptions& o, const UserSettings& settings) {
    DisplayOptions d;
    d.width = o.screenGiven ? o.width : settings.width;
    d.height = o.screenGiven ? o.height : settings.height;
    d.fullscreen = o.fullscreen || settings.fullscreen;
    d.hidden = !o.screenshot.empty();
    std::string error;
    std::unique_ptr<Display> display = Display::Open(world, d, error);
    if (!display) {
        std::fprintf(stderr, "rescate: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    world.SetRunMode(false, o.bot);
    // Declared after the display, so it goes first.
    SdlInputBackend devices(Input::Of(world), display->window());
    Input::Of(world).rumbleStrength = settings.gamepadRumble;
    display->AddEventHook([&](const SDL_Event& e) { devices.HandleEvent(e); });
    AudioSystem& audio = AudioSystem::Of(world);
    audio.SetMasterVolume(settings.masterVolume);
    audio.SetEffectsVolume(settings.effectsVolume);
    audio.SetMusicVolume(settings.musicVolume);

    if (!o.screenshot.empty()) {
        int frames = o.frames >= 0 ? o.frames : 30;
        for (int i = 0; i < frames; ++i) {
            display->PumpEvents();
            devices.Poll();
            world.Step(kFrame);
            display->RenderFrame();
        }
        if (!display->SaveScreenshot(o.screenshot, error)) {
            std::fprintf(stderr, "rescate: screenshot failed: %s\n", error.c_str());
            return 1;
        }
        std::printf("Saved %s after %d frames of %s\n", o.screenshot.c_str(), frames,
                    world.scenes().activeSceneName().c_str());
        return 0;
    }
    // The game's motion is tuned per frame at 60 a second, so play is paced at 60.
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    const auto step = std::chrono::microseconds(16667);
    while (!world.quitRequested() && display->PumpEvents()) {
        devices.Poll();
        world.Step(kFrame);
        display->RenderFrame();
        next += step;
        auto now = clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else if (now - next > step * 5)
            next = now;  // fell far behind: do not race to catch up
    }
    return 0;
}
#endif
}  // namespace

int main(int argc, char** argv) {
    // Software GL frees and re-grabs large buffers every frame unless glibc keeps them.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    AppOptions o;
    std::string error;
    if (!ParseArgs(argc, argv, o, error)) {
        std::fprintf(stderr, "rescate: %s\n%s", error.c_str(), Usage());
        return 2;
    }
    if (o.help) {
        std::printf("%s", Usage());
        return 0;
    }
    if (o.demo) {
        o.headless = true;
        o.bot = true;
    }

    World world({AssetRoot(), o.seed});
    world.SetRunMode(o.headless, o.bot);

    Store store;
    // A headless run never touches the player's saved progress unless it is given a store.
    std::string storePath = !o.store.empty() ? o.store : o.headless ? std::string(":memory:") : Store::DefaultPath();
    if (store.Open(storePath)) world.SetStore(&store);

#ifdef RESCATE_HAVE_DISPLAY
    // Headless runs ignore the player's own settings, so they repeat on any machine.
    UserSettings settings;
    bool windowed = !o.headless;
    if (windowed) settings.Load(UserSettings::DefaultPath());
    if (world.assets().Exists("input.json")) {
        if (windowed)
            settings.LoadInputMap(Input::Of(world), world.assets().Resolve("input.json"));
        else
            Input::Of(world).LoadMapFile(world.assets().Resolve("input.json"));
    }
#else
    if (world.assets().Exists("input.json")) Input::Of(world).LoadMapFile(world.assets().Resolve("input.json"));
#endif
    ScriptedInput script;
    if (!o.input.empty()) {
        if (!script.LoadFile(o.input, error)) {
            std::fprintf(stderr, "rescate: %s\n", error.c_str());
            return 2;
        }
        Input::Of(world).SetScript(&script);
    }

    SceneManager& scenes = world.scenes();
    if (!scenes.LoadBuildList()) return 1;
    std::string scene = o.scene;
    if (scene.empty()) {
        if (o.demo && scenes.IndexOf("Arena") >= 0)
            scene = "Arena";
        else
            scene = scenes.NameAt(0);
    }
    if (o.demo) std::printf("Headless demo: the autopilot plays %s\n", scene.c_str());
    if (!scenes.LoadSceneNow(scene)) return 1;

    if (o.headless) return RunHeadless(world, o, o.input.empty() ? nullptr : &script, world.store());
#ifdef RESCATE_HAVE_DISPLAY
    return RunWindowed(world, o, settings);
#else
    std::fprintf(stderr, "rescate: this build has no renderer; use --headless\n");
    return 1;
#endif
}

// The game executable: a window by default, or a headless run for tests, bots and replays.
#include <malloc.h>

#include <chrono>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <limits>
#include <memory>
#include <thread>

#include "AppOptions.h"
#include "LevelReload.h"
#include "Replay.h"
#include "Report.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Jobs.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/UserSettings.h"
#include "platform/store/Store.h"

#if __has_include("platform/render/Display.h")
#include "Screenshot.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/SdlInputBackend.h"
#include "platform/render/Display.h"
#define RESCATE_HAVE_DISPLAY 1
#endif

using namespace rescate;

namespace {
constexpr float kFrame = 1.0f / 60.0f;
// Exit codes: 1 the run failed, 2 a bad command line or file, 3 an error nothing else caught,
// 4 a window run with no display or no window.
constexpr int kRunFailed = 1;
constexpr int kBadInput = 2;
constexpr int kFatal = 3;
constexpr int kNoDisplay = 4;

// The runner's own lines come after whatever the log still holds folded.
[[gnu::format(printf, 1, 2)]] void Complain(const char* format, ...) {
    Log::FlushConsole();
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

[[gnu::format(printf, 1, 2)]] void Say(const char* format, ...) {
    Log::FlushConsole();
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

// Where a window could open: an X or Wayland display, or a video driver the user named.
// Without one SDL may still open a window nobody can see, and the run would go on unseen.
bool HaveDisplay() {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* v = std::getenv(var); v && *v) return true;
    return false;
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
    bool ok = false;
    {
        std::ofstream out(tmp);
        if (out) {
            out << report.dump(2) << "\n";
            out.close();
            ok = !out.fail();
        }
    }
    ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

// What both kinds of run share around their frame loop: the recording, the replay and the report.
struct RunContext {
    World& world;
    const AppOptions& o;
    Store* store = nullptr;
    std::unique_ptr<InputRecorder> recorder;
    const Recording* replay = nullptr;
    std::unique_ptr<InputPlayer> player;
    std::unique_ptr<RunObserver> observer;
    int ran = 0;
    bool watchesChecked = false;
    using clock = std::chrono::steady_clock;
    clock::time_point frameStart;

    // A watch that names nothing would only show up as an error inside the report. Checked
    // once start-up has run (the game controller makes the players in its first frame).
    bool CheckWatches() {
        watchesChecked = true;
        for (const std::string& w : o.watch) {
            nlohmann::json v = WatchValue(world, w);
            if (v.contains("error")) {
                Complain("rescate: --watch %s: %s in %s\n", w.c_str(), v["error"].get<std::string>().c_str(),
                             world.scenes().activeSceneName().c_str());
                return false;
            }
        }
        return true;
    }

    // A frame's work is timed from here to FrameDone: reading the devices, the step, drawing.
    void FrameBegins() { frameStart = clock::now(); }

    // One frame's step, with what the frame reads recorded or replayed.
    void Step() {
        Input& in = Input::Of(world);
        if (player) player->Apply(ran, in);
        if (recorder) recorder->Capture(ran, in.devices(), in.mousePresent());
        world.Step(kFrame);
        ++ran;
    }

    // False when, after the first frame, a watch names nothing.
    bool FrameDone() {
        double ms = std::chrono::duration<double, std::milli>(clock::now() - frameStart).count();
        if (observer) observer->AfterFrame(ran, ms);
        return watchesChecked || CheckWatches();
    }

    int Finish() {
        if (!watchesChecked && !CheckWatches()) return kBadInput;
        std::string hash = StateHashHex(world);
        int rc = 0;
        if (recorder) {
            std::string error;
            if (!recorder->Finish(ran, hash, error)) {
                Complain("rescate: %s\n", error.c_str());
                rc = kRunFailed;
            }
        }
        bool matched = replay && replay->stateHash == hash && replay->frameCount == ran;
        if (!o.report.empty()) {
            nlohmann::json r = BuildReport(world, store, ran, replay ? replay->start.seed : o.seed, o.watch, observer.get());
            if (replay)
                r["replay"] = {{"recording", o.replay}, {"recordedHash", replay->stateHash}, {"matched", matched}};
            if (!WriteReport(o.report, r)) {
                Complain("rescate: cannot write the report to %s\n", o.report.c_str());
                rc = kRunFailed;
            }
        }
        if (replay) {
            if (matched) {
                Say("Replay of %s matched the recorded state hash %s after %d frames\n", o.replay.c_str(),
                            hash.c_str(), ran);
            } else {
                Complain("rescate: replay of %s did not match: recorded %s after %d frames, got %s after %d\n",
                             o.replay.c_str(), replay->stateHash.c_str(), replay->frameCount, hash.c_str(), ran);
                rc = kRunFailed;
            }
        }
        return rc;
    }
};

// An autopilot run given no length plays its level to the end, however long that takes
// (within kBotRunCap), and stops a moment after the level or the match ends.
constexpr int kBotRunCap = 60 * 60 * 20;
constexpr int kAfterEnding = 60;

int RunHeadless(RunContext& run, int frames, bool untilEnded) {
    World& world = run.world;
    int endedAt = -1;
    while (run.ran < frames && !world.quitRequested()) {
        run.FrameBegins();
        run.Step();
        if (!run.FrameDone()) return kBadInput;
        if (untilEnded && endedAt < 0 && run.observer && run.observer->ended()) endedAt = run.ran;
        if (endedAt >= 0 && run.ran >= endedAt + kAfterEnding) break;
    }
    int rc = run.Finish();
    Say("Ran %d frames of %s (%.2f s of game time)\n", run.ran, world.scenes().activeSceneName().c_str(),
                static_cast<double>(world.time().time));
    return rc;
}

#ifdef RESCATE_HAVE_DISPLAY
int RunWindowed(RunContext& run, const UserSettings& settings) {
    World& world = run.world;
    const AppOptions& o = run.o;
    DisplayOptions d;
    d.width = o.screenGiven ? o.width : settings.width;
    d.height = o.screenGiven ? o.height : settings.height;
    d.fullscreen = o.fullscreen || settings.fullscreen;
    d.hidden = !o.screenshot.empty();
    std::string error;
    std::unique_ptr<Display> display = Display::Open(world, d, error);
    if (!display) {
        Complain("rescate: cannot open a window: %s\n", error.c_str());
        return kNoDisplay;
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

    auto frame = [&] {
        run.FrameBegins();
        devices.Poll();
        // A level made from a source is compiled again and reloaded; a compile error is
        // logged and play goes on. Not F5: in a match F5 to F8 start a new one.
        if (Input::Of(world).GetKeyDown(Key::F9)) ReloadLevelFromSource(world, world.assets().root() + "/levels");
        run.Step();
        display->RenderFrame();
        return run.FrameDone();
    };
    if (!o.screenshot.empty()) {
        int frames = o.frames >= 0 ? o.frames : 30;
        while (run.ran < frames) {
            display->PumpEvents();
            if (!frame()) return kBadInput;
        }
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        if (!display->ReadPixels(px, w, h) || !WriteScreenshot(o.screenshot, px, w, h, error)) {
            Complain("rescate: screenshot failed: %s\n", error.empty() ? "no frame was drawn" : error.c_str());
            return kRunFailed;
        }
        Say("Saved %s after %d frames of %s\n", o.screenshot.c_str(), frames,
                    world.scenes().activeSceneName().c_str());
        return run.Finish();
    }
    // A window run ends when the player closes it, or after --frames / --seconds when given.
    const bool bounded = o.frames >= 0 || o.seconds >= 0;
    const int limit = bounded ? FramesToRun(o, nullptr) : 0;
    // The game's motion is tuned per frame at 60 a second, so play is paced at 60.
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    const auto step = std::chrono::microseconds(16667);
    while ((!bounded || run.ran < limit) && !world.quitRequested() && display->PumpEvents()) {
        if (!frame()) return kBadInput;
        next += step;
        auto now = clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else if (now - next > step * 5)
            next = now;  // fell far behind: do not race to catch up
    }
    return run.Finish();
}
#endif

int Run(int argc, char** argv) {
    // Software GL frees and re-grabs large buffers every frame unless glibc keeps them.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    AppOptions o;
    std::string error;
    if (!ParseArgs(argc, argv, o, error)) {
        Complain("rescate: %s\n%s", error.c_str(), Usage());
        return kBadInput;
    }
    if (o.help) {
        Say("%s", Usage());
        return 0;
    }
    if (!CheckPaths(o, error)) {
        Complain("rescate: %s\n", error.c_str());
        return kBadInput;
    }
    if (o.demo) {
        o.headless = true;
        o.bot = true;
    }
    Log::SetVerbose(o.verbose);
    if (!o.headless && !HaveDisplay()) {
        if (!o.headlessFallback || !o.screenshot.empty()) {
            std::fprintf(stderr,
                         "rescate: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); "
                         "run with --headless, --headless --demo, or add --headless-if-no-display\n");
            return kNoDisplay;
        }
        Complain("rescate: no display: running headless as asked\n");
        o.headless = true;
    }
    Recording recording;
    if (!o.replay.empty()) {
        if (!LoadRecording(o.replay, recording, error)) {
            Complain("rescate: %s\n", error.c_str());
            return kBadInput;
        }
        o.seed = recording.start.seed;
        o.bot = recording.start.bot;
        o.scene = recording.start.scene;
    }
    ScriptedInput script;
    if (!o.input.empty() && !script.LoadFile(o.input, error)) {
        Complain("rescate: %s\n", error.c_str());
        return kBadInput;
    }
    if (!recording.start.script.is_null() && !script.Load(recording.start.script, o.replay, error)) {
        Complain("rescate: %s: the input script: %s\n", o.replay.c_str(), error.c_str());
        return kBadInput;
    }
    const bool scripted = !o.input.empty() || !recording.start.script.is_null();

    World world({AssetDatabase::DefaultRoot(), o.seed});
    world.SetRunMode(o.headless, o.bot);

    Store store;
    // A headless run never touches the player's saved progress unless it is given a store.
    std::string storePath = !o.store.empty() ? o.store : o.headless ? std::string(":memory:") : Store::DefaultPath();
    if (storePath.empty() || !store.Open(storePath) || !store.isOpen()) {
        Complain("rescate: cannot open the store%s%s (see the log above)\n", storePath.empty() ? "" : " at ",
                     storePath.c_str());
        return kRunFailed;
    }
    // A replay starts from the saved keys the recorded run began with.
    using StoreValue = decltype(store.All())::value_type::second_type;
    for (auto& [key, value] : recording.start.store.items()) {
        if (value < std::numeric_limits<StoreValue>::min() || value > std::numeric_limits<StoreValue>::max()) {
            Complain("rescate: %s: line 1: \"store\": \"%s\" is out of range\n", o.replay.c_str(), key.c_str());
            return kBadInput;
        }
        if (!store.SetInt(key, value.get<StoreValue>())) return kRunFailed;
    }
    world.SetStore(&store);

    // Headless runs ignore the player's own settings, so they repeat on any machine; a replay
    // takes the bindings its recording was made with.
    UserSettings settings;
    const bool windowed = !o.headless;
    if (windowed) settings.Load(UserSettings::DefaultPath());
    if (!o.replay.empty()) {
        try {
            settings.bindings = recording.start.bindings.get<decltype(settings.bindings)>();
        } catch (const nlohmann::json::exception&) {
            Complain("rescate: %s: line 1: expected \"bindings\": axis names with sides and key names\n",
                         o.replay.c_str());
            return kBadInput;
        }
    }
    if (world.assets().Exists("input.json")) settings.LoadInputMap(Input::Of(world), world.assets().Resolve("input.json"));
    Jobs::SetThreads(o.threads >= 0 ? o.threads : settings.threads);
    if (scripted) Input::Of(world).SetScript(&script);

    SceneManager& scenes = world.scenes();
    if (!scenes.LoadBuildList()) return kRunFailed;
    std::string scene = o.scene;
    if (scene.empty()) {
        if (o.demo && scenes.IndexOf("Arena") >= 0)
            scene = "Arena";
        else
            scene = scenes.NameAt(0);
    }
    if (o.demo) Say("Headless demo: the autopilot plays %s\n", scene.c_str());
    if (!scenes.LoadSceneNow(scene)) return kRunFailed;
    RunContext run{world, o, &store};
    run.observer = std::make_unique<RunObserver>(world);
    if (!o.record.empty()) {
        RunStart start;
        start.seed = o.seed;
        start.scene = scene;
        start.bot = o.bot;
        for (const auto& [name, sides] : settings.bindings) start.bindings[name] = sides;
        for (const auto& [key, value] : store.All()) start.store[key] = value;
        if (scripted) start.script = ScriptToJson(script);
        run.recorder = std::make_unique<InputRecorder>();
        if (!run.recorder->Open(o.record, start, error)) {
            Complain("rescate: %s\n", error.c_str());
            return kBadInput;
        }
    }
    if (!o.replay.empty()) {
        run.replay = &recording;
        run.player = std::make_unique<InputPlayer>(recording);
    }

    if (o.headless) {
        const bool untilEnded = o.bot && !run.replay && !scripted && !o.demo && o.frames < 0 && o.seconds < 0;
        int frames = run.replay ? recording.frameCount : untilEnded ? kBotRunCap : FramesToRun(o, scripted ? &script : nullptr);
        return RunHeadless(run, frames, untilEnded);
    }
#ifdef RESCATE_HAVE_DISPLAY
    return RunWindowed(run, settings);
#else
    Complain("rescate: this build has no renderer; use --headless\n");
    return kRunFailed;
#endif
}

[[noreturn]] void Fatal(const char* what) {
    Log::FlushConsole();
    Complain("rescate: fatal error: %s\n", what);
    std::fflush(stderr);
    std::_Exit(kFatal);
}

// Errors thrown where nothing catches them (a worker thread, a noexcept path) end here.
[[noreturn]] void OnTerminate() {
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            Fatal(ex.what());
        } catch (...) {
        }
    }
    Fatal("the program was stopped by an error of unknown kind");
}
}  // namespace

int main(int argc, char** argv) {
    std::set_terminate(OnTerminate);
    try {
        int rc = Run(argc, argv);
        Log::FlushConsole();
        return rc;
    } catch (const std::exception& e) {
        Fatal(e.what());
    } catch (...) {
        Fatal("an error of unknown kind");
    }
}

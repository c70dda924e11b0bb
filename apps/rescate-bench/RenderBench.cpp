// One drawn frame of a level-sized scene on the real renderer (software GL under Xvfb), with
// and without the sun's shadow map, against the same frame with nothing but the clear and the swap, so the renderer's own cost
// shows apart from the window's. Skipped when no display can be opened.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>
#include <memory>
#include <string>

#include "AllocCounter.h"
#include "platform/core/Log.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace rescate::bench {
namespace {

void BuildLevel(World& world, int boxes) {
    GameObject* cam = world.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 18, -14});
    cam->transform().SetEulerAngles({50, 0, 0});
    cam->AddComponent<Camera>();
    GameObject* sun = world.CreateObject("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>()->type = LightType::Directional;
    for (int i = 0; i < 4; ++i) {
        GameObject* lamp = world.CreateObject("Lamp");
        lamp->transform().SetPosition({static_cast<float>(i * 6 - 9), 2, 0});
        lamp->AddComponent<Light>()->color = {1, 0.6f, 0.3f, 1};
    }
    for (int i = 0; i < boxes; ++i) {
        GameObject* go = world.CreateObject("Box");
        go->transform().SetPosition({static_cast<float>(i % 20) * 1.5f - 15, 0, static_cast<float>(i / 20) * 1.5f - 5});
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = i % 3 == 0 ? "capsule" : "box";
        r->material().SetColor({0.3f + 0.03f * static_cast<float>(i % 20), 0.4f, 0.5f, 1});
    }
    for (int i = 0; i < 10; ++i) {
        auto* beam = world.CreateObject("Beam")->AddComponent<LineRenderer>();
        beam->positions = {{static_cast<float>(i) - 5, 1, -3}, {static_cast<float>(i) - 3, 1, 8}};
        beam->materials = {Material(ShaderKind::Beam)};
    }
    auto* fx = world.CreateObject("Fx")->AddComponent<ParticleSystem>();
    fx->rateOverTime = 120;
    fx->materials = {Material(ShaderKind::Additive)};
}

void RenderFrames(benchmark::State& state, bool drawScene, bool shadows = true, float roundingPixels = 0.5f) {
    Log::SetEcho(false);
    World world;
    DisplayOptions o;
    o.hidden = true;
    if (const char* w = std::getenv("BENCH_W")) { o.width = std::atoi(w); o.height = o.width * 9 / 16; }
    std::string error;
    auto display = Display::Open(world, o, error);
    if (!display) {
        state.SkipWithError(("no display: " + error).c_str());
        return;
    }
    display->SetShadows(shadows);
    display->SetRoundingPixels(roundingPixels);
    if (drawScene) BuildLevel(world, static_cast<int>(state.range(0)));
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0f / 60);
        display->RenderFrame();
    }
    uint64_t allocs = AllocCount();
    for (auto _ : state) {
        display->PumpEvents();
        world.Step(1.0f / 60);
        display->RenderFrame();
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(AllocCount() - allocs) / static_cast<double>(state.iterations()));
    state.counters["draws"] = display->drawCalls();
    state.counters["triangles"] = display->trianglesDrawn();
}

void BM_RenderLevelFrame(benchmark::State& state) { RenderFrames(state, true); }
// The same frame without the sun's shadow map, to show what the shadows cost.
void BM_RenderLevelFrameNoShadows(benchmark::State& state) { RenderFrames(state, true, false); }
void BM_RenderEmptyFrame(benchmark::State& state) { RenderFrames(state, false); }
// The same frame with every round mesh at its finest, however small on screen, to show what
// the coarser versions save.
void BM_RenderLevelFrameFinest(benchmark::State& state) { RenderFrames(state, true, true, 0); }

// The Arena as the game draws it at 1280x720 while the autopilot plays, shadows on: the mean
// frame, and the 99th-percentile and worst frames of the run as counters (milliseconds).
void BM_RenderArenaFrame(benchmark::State& state) {
    Log::SetEcho(false);
    World world({std::string(RESCATE_SOURCE_DIR) + "/assets", 7});
    world.SetRunMode(false, true);
    DisplayOptions o;
    o.hidden = true;
    std::string error;
    auto display = Display::Open(world, o, error);
    if (!display) {
        state.SkipWithError(("no display: " + error).c_str());
        return;
    }
    display->SetShadows(state.range(0) != 0);
    if (world.assets().Exists("input.json")) Input::Of(world).LoadMapFile(world.assets().Resolve("input.json"));
    if (!world.scenes().LoadBuildList() || !world.scenes().LoadSceneNow("Arena")) {
        state.SkipWithError("the Arena does not load");
        return;
    }
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0f / 60);
        display->RenderFrame();
    }
    std::vector<double> ms;
    ms.reserve(1 << 16);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        display->PumpEvents();
        world.Step(1.0f / 60);
        display->RenderFrame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["worst_ms"] = ms.back();
}

BENCHMARK(BM_RenderArenaFrame)->Arg(1)->Arg(0)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLevelFrame)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLevelFrameNoShadows)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLevelFrameFinest)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderEmptyFrame)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rescate::bench

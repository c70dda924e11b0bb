// One drawn frame of a level-sized scene on the real renderer (software GL under Xvfb),
// against the same frame with nothing but the clear and the swap, so the renderer's own cost
// shows apart from the window's. Skipped when no display can be opened.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "AllocCounter.h"
#include "platform/core/Log.h"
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

void RenderFrames(benchmark::State& state, bool drawScene) {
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
}

void BM_RenderLevelFrame(benchmark::State& state) { RenderFrames(state, true); }
void BM_RenderEmptyFrame(benchmark::State& state) { RenderFrames(state, false); }

BENCHMARK(BM_RenderLevelFrame)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderEmptyFrame)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rescate::bench

// One frame of the game's HUD: layout, pointer input on both sticks and the draw list.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

#include "AllocCounter.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectLoader.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/core/WorldStaging.h"

namespace rescate::bench {
namespace {

// Builds a HUD from JSON made in code, loads it into a world and times the UI system's work for
// one frame. Element makes the description of one object, and the benchmark hangs these under a
// canvas, commits them through the loader and starts a drag on both joysticks. The timed loop then
// changes the ammo text and calls the UI system directly, so the rest of a world step is not
// measured.
Json Element(const std::string& name, Json rect, Json extra) {
    Json behaviours = Json::array({Json{{"type", "RectTransform"}}});
    // The rect's keys are merged into this first entry, so rect must be a JSON object; the entries
    // of extra follow in their own order.
    behaviours[0].update(rect);
    for (auto& e : extra) behaviours.push_back(e);
    return Json{{"name", name}, {"behaviours", behaviours}};
}

void BM_UiHudFrame(benchmark::State& state) {
    Log::SetEcho(false);
    World world;
    Input::Of(world).devices().screenSize = {1920, 1080};
    Json children = Json::array();
    for (int i = 0; i < 8; ++i) {
        children.push_back(Element("Bar" + std::to_string(i),
                                   {{"anchoredPosition", {-600, 400 - 30 * i}}, {"sizeDelta", {300, 20}}},
                                   {{{"type", "Image"}, {"imageType", "Filled"}, {"fillAmount", 0.5}}}));
        children.push_back(Element("Label" + std::to_string(i),
                                   {{"anchoredPosition", {-300, 400 - 30 * i}}, {"sizeDelta", {300, 30}}},
                                   {{{"type", "Text"}, {"text", "Objective " + std::to_string(i)}, {"fontSize", 22}}}));
    }
    children.push_back(Element("Ammo", {{"anchoredPosition", {500, 300}}, {"sizeDelta", {200, 40}}},
                               {{{"type", "Text"}, {"text", "30 / 90"}, {"fontSize", 30}}}));
    children.push_back(Element("Move", {{"anchorMin", {0, 0}}, {"anchorMax", {0.5, 1}}, {"sizeDelta", {0, 0}}},
                               {{{"type", "FloatingJoystick"}, {"horizontalAxis", "Horizontal"}}}));
    children.push_back(Element("Fire", {{"anchoredPosition", {450, -200}}, {"sizeDelta", {250, 250}}},
                               {{{"type", "FixedJoystick"}}, {{"type", "Image"}}}));
    Json hud = {{"name", "Hud"}, {"behaviours", Json::array({Json{{"type", "Canvas"}}})}, {"children", children}};
    ObjectLoader loader(world, "bench.json", false);
    loader.Build(hud, nullptr);
    loader.ResolveFields();
    WorldStaging::CommitMany(world, loader.roots());
    auto* ammo = world.Find("Hud/Ammo")->GetComponent<ui::Text>();

    auto& touches = Input::Of(world).devices().touches;
    touches = {{1, {300, 300}, 0}, {2, {1450, 340}, 0}};
    world.Step(1.0f / 60);
    // The same two touches, moved by (40, 20) and (30, -40) after a step has seen them at their
    // first places. The list is not written again, so the loop has no new movement.
    touches = {{1, {340, 320}, 1}, {2, {1480, 300}, 1}};
    const char* counts[] = {"30 / 90", "29 / 90"};
    // Both texts pass through a full step before the timing. The last one here is "29 / 90" and
    // the loop starts with "30 / 90", so even the first timed frame has a changed text.
    for (const char* c : counts) {
        ammo->text = c;
        world.Step(1.0f / 60);
    }
    auto& ui = ui::UiSystem::Of(world);
    int frame = 0;
    uint64_t allocs = AllocCount();
    for (auto _ : state) {
        ammo->text = counts[frame++ % 2];
        ui.OnAnimate(1.0f / 60);
        ui.OnLateFrame(1.0f / 60);
        benchmark::DoNotOptimize(ui.drawList().vertices.data());
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(AllocCount() - allocs) / static_cast<double>(state.iterations()));
    state.counters["vertices"] = static_cast<double>(ui.drawList().vertices.size());
    Log::SetEcho(true);
}
BENCHMARK(BM_UiHudFrame);

}  // namespace
}  // namespace rescate::bench

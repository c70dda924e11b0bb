// One frame of device reading: four pads polled and the default input map evaluated.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "AllocCounter.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputBackend.h"

namespace rescate::bench {
namespace {

void BM_DevicesFrame(benchmark::State& state) {
    Log::SetEcho(false);
    World world;
    Input& in = Input::Of(world);
    in.LoadMapFile(std::string(RESCATE_SOURCE_DIR) + "/assets/input.json");
    SdlInputBackend backend(in);
    std::vector<SDL_Joystick*> pads;
    for (int i = 0; i < 4; ++i) {
        SDL_VirtualJoystickDesc d{};
        // SDL checks this field to know which layout of the struct it is given; the fields not set
        // here stay zero from the braces.
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Bench pad";
        pads.push_back(SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&d)));
    }
    // The first poll after the pads are attached happens before the count starts, so its
    // allocations are left out.
    backend.Poll();
    int frame = 0;
    uint64_t allocs = AllocCount();
    for (auto _ : state) {
        // One pad moves per frame, in turn: frame 5 sets pad 1 to 485. The cast wraps the value
        // into the axis range, so frame 338 gives 32786, stored as -32750.
        SDL_JoystickSetVirtualAxis(pads[frame % 4], SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(frame * 97));
        backend.Poll();
        in.BeginFrame(++frame, 1.0f / 60);
        benchmark::DoNotOptimize(in.GetAxis(Name("Horizontal2")));
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(AllocCount() - allocs) / static_cast<double>(state.iterations()));
    // The handles opened above are closed before the devices behind them are detached.
    for (SDL_Joystick* j : pads) SDL_JoystickClose(j);
    while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
    Log::SetEcho(true);
}
BENCHMARK(BM_DevicesFrame);

}  // namespace
}  // namespace rescate::bench

// An animator controller file as the asset loader reads it, in a fresh world each time.
#include "FuzzSupport.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rescate;
    std::string rel = fuzz::WriteInput("animator.json", data, size);
    World world({fuzz::ScratchAssets(), 1});
    world.assets().Get<AnimatorController>(rel);
    return 0;
}

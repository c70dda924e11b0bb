// A scene file as the scene loader reads it, in a fresh world each time.
#include "FuzzSupport.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rescate;
    std::string rel = fuzz::WriteInput("scene.json", data, size);
    World world({fuzz::ScratchAssets(), 1});
    world.scenes().LoadSceneFile(rel, "Fuzz");
    return 0;
}

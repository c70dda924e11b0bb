// A template file as the template loader reads it, then instantiated once, in a fresh world.
#include "FuzzSupport.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rescate;
    std::string rel = fuzz::WriteInput("template.json", data, size);
    World world({fuzz::ScratchAssets(), 1});
    if (GameObject* t = world.assets().Template(rel)) world.Instantiate(*t);
    return 0;
}

// A model file as the mesh reader reads it: .glb when it starts with the binary magic, else
// .gltf. Each input gets a new name, since a model is read once per path and then kept.
#include <cstring>

#include "FuzzSupport.h"
#include "platform/core/World.h"
#include "platform/render/Mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rescate;
    static World world({fuzz::ScratchAssets(), 1});
    static uint64_t n = 0;
    bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    std::string name = "model" + std::to_string(n++) + (binary ? ".glb" : ".gltf");
    std::string rel = fuzz::WriteInput(name, data, size);
    std::string error;
    Mesh::Get(rel, &world.assets(), error);
    std::filesystem::remove(fuzz::ScratchAssets() + "/" + rel);
    return 0;
}

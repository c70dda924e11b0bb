#pragma once
// Triangle meshes: the built-in primitives and glTF models, each built once per name or path
// and shared for the run. The GPU copy is made by the renderer on first draw.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace rescate {

class AssetDatabase;

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;  // (0, 0) is the top-left of the image
};

class Mesh {
public:
    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    // One index range per material slot (glTF primitives); primitives have one.
    struct SubMesh {
        uint32_t firstIndex = 0, indexCount = 0;
    };
    std::vector<SubMesh> subMeshes;
    Vec3 boundsMin{0}, boundsMax{0};
    // How far (in the mesh's own units) its outline strays from the round shape it stands for;
    // 0 for shapes it draws exactly.
    float roundingError = 0;
    // Coarser versions of a round primitive, finest first, for when it is small on screen or
    // in the shadow map: software GL pays for every triangle, however few pixels it covers.
    std::vector<std::unique_ptr<Mesh>> coarser;

    void ComputeBounds();
    // The coarsest version whose outline strays at most `allowed` units from the shape (this
    // mesh when none does).
    const Mesh& ForError(float allowed) const {
        const Mesh* pick = this;
        for (const auto& m : coarser)
            if (m->roundingError <= allowed) pick = m.get();
        return *pick;
    }

    // A built-in primitive ("box", "sphere", "capsule", "cylinder", "cone", "plane", "quad")
    // or a glTF file (.gltf / .glb) under the asset root. Null, with `error` set, when unknown
    // or unreadable; a path is read once and kept for the run.
    static const Mesh* Get(const std::string& nameOrPath, const AssetDatabase* assets, std::string& error);
    static bool IsPrimitive(const std::string& name);
};

}  // namespace rescate

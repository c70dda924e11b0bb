/*
 * Turns the mesh name into a Mesh pointer and caches it, so a changed name takes effect at the
 * next sharedMesh call.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(MeshRenderer) { r.field("mesh", &MeshRenderer::mesh); }

void MeshRenderer::Awake() { sharedMesh(); }

void MeshRenderer::SetMesh(std::string nameOrPath) { mesh = std::move(nameOrPath); }

const Mesh* MeshRenderer::sharedMesh() {
    if (resolvedName_ != mesh) {
        // Recorded before the lookup, so a bad name is tried and logged once, not on every call.
        resolvedName_ = mesh;
        failed_ = false;
        std::string error;
        resolved_ = Mesh::Get(mesh, &world().assets(), error);
        if (!resolved_) {
            failed_ = true;
            Log::Error(transform().Path() + ": MeshRenderer: " + error);
        }
    }
    return failed_ ? nullptr : resolved_;
}

}  // namespace rescate

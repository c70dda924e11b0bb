#include "platform/render/Renderer.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

namespace rescate {

RESCATE_REFLECT(Renderer) { r.field("materials", &Renderer::materials); }

Material& Renderer::material(size_t slot) {
    // Meshes default to the lit shader; ribbons, particles and texts to flat blended colour.
    if (materials.empty()) materials.emplace_back(kind_ == RenderKind::Mesh ? ShaderKind::Standard : ShaderKind::Particle);
    if (slot >= materials.size()) slot = materials.size() - 1;
    return materials[slot];
}

void Renderer::OnEnable() { RenderSystem::Of(world()).Add(*this); }

void Renderer::OnDisable() {
    if (auto* s = RenderSystem::Find(world())) s->Remove(*this);
}

}  // namespace rescate

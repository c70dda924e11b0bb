#pragma once
// The base of everything drawn: an enabled flag (the behaviour's) and material slots.
// Each renderer owns its materials, so writes through material() touch this renderer only.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/render/DynamicGeometry.h"
#include "platform/render/Material.h"

namespace rescate {

enum class RenderKind : uint8_t { Mesh, Line, Trail, Particles, Text, BlobShadow };

class Renderer : public Behaviour {
    RESCATE_CLASS(Renderer, Behaviour)
public:
    // In data: an array of material asset paths or inline materials.
    std::vector<Material> materials;

    // The first material; created when the renderer has none (Standard for meshes, Particle
    // for the others).
    Material& material() { return material(0); }
    // The material of a slot; a slot past the last reads as the last one.
    Material& material(size_t slot);
    // The material of a slot, or null when the renderer has no such slot.
    Material* materialAt(size_t slot) { return slot < materials.size() ? &materials[slot] : nullptr; }
    size_t materialCount() const { return materials.size(); }
    // Writes a float property on every material that offers it; the others are left alone
    // (the game's damage flash and temperature tints on meshes that may lack them).
    void SetFloatWherePresent(Name property, float value) {
        for (Material& m : materials) m.SetFloatIfPresent(property, value);
    }
    RenderKind kind() const { return kind_; }

    void OnEnable() override;
    void OnDisable() override;

    // Renderers without a mesh write their triangles for one camera here, in world space;
    // `sortPoint` is where transparent sorting measures them from. False draws nothing.
    virtual bool BuildGeometry(DynamicGeometry& out, const ViewInfo& view, Vec3& sortPoint) { return false; }

protected:
    explicit Renderer(RenderKind kind = RenderKind::Mesh) : kind_(kind) {}

private:
    RenderKind kind_;
};

}  // namespace rescate

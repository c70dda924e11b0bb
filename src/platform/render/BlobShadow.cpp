/*
 * Draws the shadow as one flat, axis-aligned black quad whose alpha is the opacity, rebuilt from
 * the object's position whenever geometry is asked for.
 */
#include "platform/render/BlobShadow.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(BlobShadow) {
    r.field("size", &BlobShadow::size);
    r.field("groundHeight", &BlobShadow::groundHeight);
    r.field("opacity", &BlobShadow::opacity);
}

BlobShadow::BlobShadow() : Renderer(RenderKind::BlobShadow) { materials.emplace_back(ShaderKind::Shadow); }

bool BlobShadow::BuildGeometry(DynamicGeometry& out, const ViewInfo& view, Vec3& sortPoint) {
    // Only x and z are used, so the shadow stays at groundHeight when the object jumps.
    Vec3 p = transform().position();
    // Lifted a little so it never fights with the floor for depth.
    Vec3 c(p.x, groundHeight + 0.02f, p.z);
    float h = size * 0.5f;
    out.Quad(c + Vec3(-h, 0, -h), c + Vec3(-h, 0, h), c + Vec3(h, 0, h), c + Vec3(h, 0, -h), PackColor({0, 0, 0, opacity}));
    sortPoint = c;
    return true;
}

}  // namespace rescate

/*
 * Puts a light into its world's render system while it is enabled and takes it out when disabled,
 * and registers its data fields for reflection.
 */
#include "platform/render/Light.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

RESCATE_ENUM_NAMES(rescate::LightType, "Spot", "Directional", "Point");

namespace rescate {

RESCATE_REFLECT(Light) {
    r.field("type", &Light::type);
    r.field("color", &Light::color);
    r.field("intensity", &Light::intensity);
    r.field("range", &Light::range);
    r.field("spotAngle", &Light::spotAngle);
}

void Light::OnEnable() { RenderSystem::Of(world()).Add(*this); }

void Light::OnDisable() {
    // Find may give null, and then there is no list to leave.
    if (auto* s = RenderSystem::Find(world())) s->Remove(*this);
}

}  // namespace rescate

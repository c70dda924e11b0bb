/*
 * Turns a screen size into the root frame of a UI tree and registers the canvas with the UiSystem
 * while it is enabled. RootFrame cuts out the viewport in pixels, asks ScaleFor for the pixels per
 * canvas unit of that part, and divides by it to get the size in canvas units.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

RESCATE_ENUM_NAMES(rescate::ui::CanvasScaleMode, "ConstantPixelSize", "ScaleWithScreenSize");

namespace rescate::ui {

RESCATE_REFLECT(Canvas) {
    r.field("scaleMode", &Canvas::scaleMode);
    r.field("referenceResolution", &Canvas::referenceResolution);
    r.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    r.field("scaleFactor", &Canvas::scaleFactor);
    r.field("sortOrder", &Canvas::sortOrder);
    r.field("viewport", &Canvas::viewport);
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() { UiSystem::Of(world()).AddCanvas(*this); }
void Canvas::OnDisable() {
    if (auto* ui = world().system<UiSystem>()) ui->RemoveCanvas(*this);
}
void Canvas::OnDestroy() {
    if (auto* ui = world().system<UiSystem>()) ui->RemoveCanvas(*this);
}

float Canvas::ScaleFor(Vec2 screen) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Blend in log space so that halving one side and doubling the other cancels out.
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    float m = math::Clamp01(matchWidthOrHeight);
    return std::exp2(lw + (lh - lw) * m);
}

UiFrame Canvas::RootFrame(Vec2 screen) const {
    // Clipped to the screen like a camera's rect: a tree never lays itself out off screen.
    const float x0 = math::Clamp01(viewport.x), y0 = math::Clamp01(viewport.y);
    const float x1 = math::Clamp01(viewport.x + viewport.z), y1 = math::Clamp01(viewport.y + viewport.w);
    const Vec2 size{std::max(0.0f, x1 - x0) * screen.x, std::max(0.0f, y1 - y0) * screen.y};
    // Scaled by the viewport, not the screen: the right half of 1280x720 is 640x720 and gives
    // about 0.71 with the default settings. An empty viewport gets a positive scale too, so the
    // division below holds.
    float s = ScaleFor(size);
    UiFrame f;
    f.origin = {x0 * screen.x, y0 * screen.y};
    f.k = {s, s};
    f.local = {{0, 0}, size / s};
    return f;
}

}  // namespace rescate::ui

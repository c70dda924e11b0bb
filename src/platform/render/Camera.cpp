/*
 * Converts points and rays between world, viewport and screen space, and builds the view and
 * projection matrices. Screen conversions go through viewport space, using the pixel rectangle
 * that the render system's screen size gives. Enabling the camera registers it with that system
 * and disabling removes it. Nothing is cached, so changes to the fields or transform take effect
 * on the next call.
 */
#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"

RESCATE_ENUM_NAMES(rescate::CameraClearFlags, "SolidColor", "Depth", "Nothing");

namespace rescate {

RESCATE_REFLECT(Camera) {
    r.field("fieldOfView", &Camera::fieldOfView);
    r.field("nearClipPlane", &Camera::nearClipPlane);
    r.field("farClipPlane", &Camera::farClipPlane);
    r.field("orthographic", &Camera::orthographic);
    r.field("orthographicSize", &Camera::orthographicSize);
    r.field("rect", &Camera::rect);
    r.field("cullingMask", &Camera::cullingMask);
    r.field("depth", &Camera::depth);
    r.field("clearFlags", &Camera::clearFlags);
    r.field("backgroundColor", &Camera::backgroundColor);
    r.field("keepInSight", &Camera::keepInSight);
}

Camera* Camera::Main(World& world) { return RenderSystem::Of(world).mainCamera(); }

void Camera::OnEnable() { RenderSystem::Of(world()).Add(*this); }

void Camera::OnDisable() {
    // Find may return null, in which case there is no render system to leave.
    if (auto* s = RenderSystem::Find(world())) s->Remove(*this);
}

Vec2 Camera::Screen() const { return RenderSystem::Of(world()).screenSize(); }

Vec4 Camera::PixelRect(Vec2 screen) const {
    // The rectangle is clipped to the screen, as a viewport outside it shows nothing.
    float x0 = math::Clamp01(rect.x), y0 = math::Clamp01(rect.y);
    // The edges are clamped, not the width: x -0.25 with width 0.5 leaves 0 to 0.25, or 200 pixels
    // of an 800 pixel screen.
    float x1 = math::Clamp01(rect.x + rect.z), y1 = math::Clamp01(rect.y + rect.w);
    return {x0 * screen.x, y0 * screen.y, std::max(0.0f, x1 - x0) * screen.x, std::max(0.0f, y1 - y0) * screen.y};
}

Vec4 Camera::pixelRect() const { return PixelRect(Screen()); }

float Camera::aspect() const {
    Vec4 r = pixelRect();
    // An empty viewport counts as square, which avoids dividing by zero.
    return r.w > 0 && r.z > 0 ? r.z / r.w : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Unit scale keeps a scaled object from distorting the view.
    return glm::inverse(math::TRS(t.position(), t.rotation(), Vec3(1)));
}

Mat4 Camera::projectionMatrix() const {
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        float h = orthographicSize, w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    float fov = math::Clamp(fieldOfView, 0.01f, 179.0f) * math::kDeg2Rad;
    return glm::perspectiveLH_NO(fov, aspect(), n, f);
}

Vec3 Camera::ViewportToCamera(const Vec3& v) const {
    // Half the view height at depth z: a 60 degree field at z 10 gives about 5.77. Orthographic
    // height is the same at every depth.
    float hy = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * math::kDeg2Rad) * v.z;
    float hx = hy * aspect();
    return {(2 * v.x - 1) * hx, (2 * v.y - 1) * hy, v.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
    return transform().position() + transform().rotation() * ViewportToCamera(v);
}

Ray Camera::ViewportPointToRay(const Vec3& v) const {
    Vec3 nearPoint = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    if (orthographic) return {nearPoint, transform().forward()};
    // A second point one metre deeper gives the direction, since perspective rays spread out from
    // the camera.
    Vec3 farPoint = ViewportToWorldPoint({v.x, v.y, nearClipPlane + 1});
    return {nearPoint, math::Normalized(farPoint - nearPoint)};
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
    Vec4 r = pixelRect();
    return {r.z > 0 ? (s.x - r.x) / r.z : 0, r.w > 0 ? (s.y - r.y) / r.w : 0, s.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
    Vec4 r = pixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Ray Camera::ScreenPointToRay(const Vec3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Vec3 Camera::WorldToViewportPoint(const Vec3& w) const {
    Vec3 c = glm::inverse(transform().rotation()) * (w - transform().position());
    if (orthographic) {
        float hy = orthographicSize, hx = hy * aspect();
        return {c.x / hx * 0.5f + 0.5f, c.y / hy * 0.5f + 0.5f, c.z};
    }
    float t = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
    // In the camera's own plane the division below would blow up, so the viewport centre is
    // returned. Behind the camera z is negative and x and y come out mirrored, so callers must
    // check z before trusting them.
    if (std::fabs(c.z) < 1e-6f) return {0.5f, 0.5f, c.z};
    float hy = t * c.z, hx = hy * aspect();
    return {c.x / hx * 0.5f + 0.5f, c.y / hy * 0.5f + 0.5f, c.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& w) const { return ViewportToScreenPoint(WorldToViewportPoint(w)); }

}  // namespace rescate

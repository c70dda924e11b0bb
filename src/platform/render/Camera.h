#pragma once
// A view into the world: perspective (or orthographic) projection, a viewport rectangle in
// screen fractions, a culling mask of layers, a draw order and a clear colour. The main
// camera is the enabled camera on an active object tagged "MainCamera".
// Screen points are pixels with the origin at the bottom-left; viewport points are 0..1.
// In both, z is the distance in front of the camera along its forward axis.
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/Ray.h"

namespace rescate {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera : public Behaviour {
    RESCATE_CLASS(Camera, Behaviour)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in metres
    Vec4 rect{0, 0, 1, 1};       // x, y, width, height as screen fractions, y from the bottom
    int cullingMask = -1;        // one bit per layer
    float depth = 0;             // cameras draw in increasing depth
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    // What the camera is there to show (its players). An opaque mesh standing between the camera
    // and one of them is drawn see-through for as long as it hides them; their own meshes never.
    std::vector<Ref<GameObject>> keepInSight;

    static Camera* Main(World& world);

    bool SeesLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1) != 0; }
    // Pixel rectangle (x, y, width, height) of the viewport on a screen of the given size.
    Vec4 PixelRect(Vec2 screen) const;
    Vec4 pixelRect() const;
    float aspect() const;
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;
    Mat4 ViewProjection() const { return projectionMatrix() * worldToCameraMatrix(); }

    Ray ViewportPointToRay(const Vec3& viewport) const;
    Ray ScreenPointToRay(const Vec3& screen) const;
    Ray ScreenPointToRay(const Vec2& screen) const { return ScreenPointToRay(Vec3(screen, 0)); }
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToViewportPoint(const Vec3& screen) const;
    Vec3 ViewportToScreenPoint(const Vec3& viewport) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    Vec2 Screen() const;
    // Camera-space point (x right, y up, z forward) of a viewport point at depth z.
    Vec3 ViewportToCamera(const Vec3& viewport) const;
};

}  // namespace rescate

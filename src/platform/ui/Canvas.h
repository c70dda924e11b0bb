#pragma once
// The root of a screen-space UI tree, drawn over the 3D scene. With ScaleWithScreenSize the
// tree is designed at `referenceResolution` and scaled to the window, blending between
// matching its width (0) and its height (1) as the mobile layouts expect.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/ui/UiFrame.h"

namespace rescate::ui {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Behaviour {
    RESCATE_CLASS(Canvas, Behaviour)
public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1;  // ConstantPixelSize
    int sortOrder = 0;      // higher draws later, on top
    // The part of the screen the tree lays itself out and scales in: x, y (from the bottom),
    // width, height in screen fractions, as a camera's rect; a split-screen view's HUD uses it.
    Vec4 viewport{0, 0, 1, 1};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Pixels per canvas unit for a screen of `screen` pixels.
    float ScaleFor(Vec2 screen) const;
    // The canvas's own frame: its viewport of the screen, origin bottom-left, in canvas units.
    UiFrame RootFrame(Vec2 screen) const;
};

}  // namespace rescate::ui

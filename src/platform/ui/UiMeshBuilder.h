#pragma once
// Appends quads to the frame's draw list, merging neighbours that share a texture.
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiRect.h"

namespace rescate::ui {

class UiMeshBuilder {
public:
    explicit UiMeshBuilder(UiDrawList& list) : list_(list) {}
    void Clear();
    // `uvTopLeft` is sampled at (r.min.x, r.max.y), `uvBottomRight` at (r.max.x, r.min.y).
    void Quad(uint32_t texture, const UiRect& r, Vec2 uvTopLeft, Vec2 uvBottomRight, uint32_t rgba);
    void Quad(uint32_t texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              uint32_t rgba);

private:
    UiDrawList& list_;
};

}  // namespace rescate::ui

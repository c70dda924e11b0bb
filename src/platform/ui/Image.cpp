/*
 * Draws a graphic as one quad, cut down to its visible part when it is filled. OnUiDraw shrinks
 * the screen rectangle and the texture range by the same fraction, so the picture is cropped and
 * not squeezed.
 */
#include "platform/ui/Image.h"

#include "platform/core/Reflect.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/UiMeshBuilder.h"

RESCATE_ENUM_NAMES(rescate::ui::ImageType, "Simple", "Filled");
RESCATE_ENUM_NAMES(rescate::ui::FillMethod, "Horizontal", "Vertical");

namespace rescate::ui {

RESCATE_REFLECT(Image) {
    r.field("sprite", &Image::sprite);
    r.field("imageType", &Image::type);  // "type" names the behaviour class in data
    r.field("fillMethod", &Image::fillMethod);
    r.field("fillOrigin", &Image::fillOrigin);
    r.field("fillAmount", &Image::fillAmount);
}

uint32_t Image::textureId() {
    // Comparing paths here also catches code that writes `sprite` directly, and looks the id up
    // again only after a change.
    if (sprite != cachedPath_) {
        cachedPath_ = sprite;
        cachedId_ = sprite.empty() ? 0 : Sprites::Id(sprite);
    }
    return cachedId_;
}

void Image::OnUiDraw(UiMeshBuilder& mesh, const UiFrame& frame) {
    Color c = drawColor();
    if (c.a <= 0) return;
    UiRect r = frame.screen();
    Vec2 uv0{0, 0}, uv1{1, 1};
    if (type == ImageType::Filled) {
        float t = math::Clamp01(fillAmount);
        if (t <= 0) return;
        if (fillMethod == FillMethod::Horizontal) {
            float w = r.width() * t;
            if (fillOrigin == 0) {
                r.max.x = r.min.x + w;
                uv1.x = t;
            } else {
                // The right edge stays put: a quarter of a 200 pixel wide image moves min.x by 150
                // and starts u at 0.75.
                r.min.x = r.max.x - w;
                uv0.x = 1 - t;
            }
        } else {
            float h = r.height() * t;
            if (fillOrigin == 0) {
                r.max.y = r.min.y + h;
                uv0.y = 1 - t;  // v grows downward: keep the bottom part of the picture
            } else {
                r.min.y = r.max.y - h;
                uv1.y = t;
            }
        }
    }
    mesh.Quad(textureId(), r, uv0, uv1, PackColor(c));
}

}  // namespace rescate::ui

#pragma once
// A coloured rectangle, optionally textured by a sprite file, optionally filled only in part
// (health and ammunition bars: fillAmount 0..1 from the fill origin).
#include <string>

#include "platform/ui/Graphic.h"

namespace rescate::ui {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic {
    RESCATE_CLASS(Image, Graphic)
public:
    std::string sprite;  // path under the assets; empty: plain colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // 0 left / bottom, 1 right / top
    float fillAmount = 1;

    void SetSprite(std::string path) { sprite = std::move(path); }
    // The sprite's texture id in the draw list (0 without a sprite).
    uint32_t textureId();

    void OnUiDraw(UiMeshBuilder& mesh, const UiFrame& frame) override;

private:
    std::string cachedPath_;
    uint32_t cachedId_ = 0;
};

}  // namespace rescate::ui

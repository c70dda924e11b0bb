#pragma once
// A text label in the world (damage numbers, the compass distance, debug labels), in the
// object's x-y plane and read from behind its forward axis. A line is
// 0.1 x characterSize x fontSize metres high (fontSize 0 counts as 13).
#include <string>

#include "platform/render/Renderer.h"

namespace rescate {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class TextAlignment { Left, Center, Right };

class TextMesh : public Renderer {
    RESCATE_CLASS(TextMesh, Renderer)
public:
    TextMesh();
    std::string text;
    Color color = Color::White();
    float characterSize = 1;
    int fontSize = 0;
    float lineSpacing = 1;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;

    void SetText(std::string t) { text = std::move(t); }
    bool BuildGeometry(DynamicGeometry& out, const ViewInfo& view, Vec3& sortPoint) override;
};

}  // namespace rescate

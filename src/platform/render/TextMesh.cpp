/*
 * Lays out a multi-line string as one quad per visible glyph. A first pass measures the widest
 * line and counts the lines, which places the block around its anchor; a second aligns each line
 * and emits its quads. Both work in font pixels with y down; scaling and the flip to y up happen
 * only as a corner is placed in the world.
 */
#include "platform/render/TextMesh.h"

#include "platform/core/Reflect.h"
#include "platform/render/TextFont.h"

RESCATE_ENUM_NAMES(rescate::TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                   "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
RESCATE_ENUM_NAMES(rescate::TextAlignment, "Left", "Center", "Right");

namespace rescate {

RESCATE_REFLECT(TextMesh) {
    r.field("text", &TextMesh::text);
    r.field("color", &TextMesh::color);
    r.field("characterSize", &TextMesh::characterSize);
    r.field("fontSize", &TextMesh::fontSize);
    r.field("lineSpacing", &TextMesh::lineSpacing);
    r.field("anchor", &TextMesh::anchor);
    r.field("alignment", &TextMesh::alignment);
}

TextMesh::TextMesh() : Renderer(RenderKind::Text) { materials.emplace_back(ShaderKind::Particle); }

bool TextMesh::BuildGeometry(DynamicGeometry& out, const ViewInfo& view, Vec3& sortPoint) {
    const TextFont* font = TextFont::Get();
    if (!font || text.empty()) return false;
    // Measure lines first (no allocation: two passes over the text).
    const float lineAdvance = font->lineHeight() * lineSpacing;
    int lines = 1;
    float widest = 0, width = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = TextFont::Decode(text, i);
        if (cp == '\n') {
            ++lines;
            widest = std::max(widest, width);
            width = 0;
        } else {
            width += font->glyph(cp).advance;
        }
    }
    widest = std::max(widest, width);
    // lineSpacing stretches only the steps between lines, so a single line ignores it.
    const float blockH = font->lineHeight() + lineAdvance * static_cast<float>(lines - 1);
    // Relies on the enumerators' order, three columns by three rows: MiddleRight is 5, so ax = 2
    // and ay = 1, moving the block left by its full width and up by half its height.
    int ax = static_cast<int>(anchor) % 3, ay = static_cast<int>(anchor) / 3;
    float originX = -widest * 0.5f * static_cast<float>(ax);
    float originY = blockH * 0.5f * static_cast<float>(ay);  // y down from the block's top

    const float scale = 0.1f * characterSize * static_cast<float>(fontSize > 0 ? fontSize : 13) / font->lineHeight();
    const Mat4& m = transform().localToWorld();
    uint32_t rgba = PackColor(color);
    auto place = [&](float x, float y) { return Vec3(m * Vec4(x * scale, -y * scale, 0, 1)); };
    uint32_t first = out.base();
    size_t lineStart = 0;
    float penY = font->ascent() - originY;
    // With <=, a trailing newline gets its empty last line, matching the count above; lineStart
    // then becomes size() + 1 and the loop ends.
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        std::string_view line(text.data() + lineStart, lineEnd - lineStart);
        float w = 0;
        for (size_t i = 0; i < line.size();) w += font->glyph(TextFont::Decode(line, i)).advance;
        // Left, Center and Right shift by none, half or all of the line's slack: with widest 100
        // and w 60, Right starts 40 pixels in.
        float penX = originX + (widest - w) * 0.5f * static_cast<float>(static_cast<int>(alignment));
        for (size_t i = 0; i < line.size();) {
            const auto& g = font->glyph(TextFont::Decode(line, i));
            // A glyph with an empty box, such as the space, adds no quad but still moves the pen.
            if (g.x1 > g.x0) {
                float x0 = penX + g.x0, x1 = penX + g.x1, y0 = penY + g.y0, y1 = penY + g.y1;
                out.Quad(place(x0, y1), place(x1, y1), place(x1, y0), place(x0, y0), rgba, {g.u0, g.v1}, {g.u1, g.v0});
            }
            penX += g.advance;
        }
        penY += lineAdvance;
        lineStart = lineEnd + 1;
    }
    sortPoint = transform().position();
    return out.base() > first;
}

}  // namespace rescate

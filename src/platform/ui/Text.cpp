/*
 * Lays a text out in screen pixels and copies its glyph quads into the frame's mesh. The layout is
 * cached with the inputs that produced it. Position is not among them, so a text that only moves
 * reuses its quads.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/ui/UiMeshBuilder.h"

RESCATE_ENUM_NAMES(rescate::ui::FontStyle, "Normal", "Bold");

namespace rescate::ui {

RESCATE_REFLECT(Text) {
    r.field("text", &Text::text);
    r.field("fontSize", &Text::fontSize);
    r.field("fontStyle", &Text::fontStyle);
    r.field("alignment", &Text::alignment);
    r.field("wrap", &Text::wrap);
    r.field("lineSpacing", &Text::lineSpacing);
}

const TextLayout& Text::LayoutFor(Vec2 box, float pixelsPerUnit) {
    TextStyle st{fontStyle, fontSize * pixelsPerUnit, alignment, wrap, lineSpacing};
    // The atlas generation counts as an input: when other texts make the atlas change, the texture
    // coordinates held here are stale though nothing in this text changed.
    bool same = text == cachedText_ && box == cachedBox_ && st.font == cachedStyle_.font &&
                st.pixelSize == cachedStyle_.pixelSize && st.alignment == cachedStyle_.alignment &&
                st.wrap == cachedStyle_.wrap && st.lineSpacing == cachedStyle_.lineSpacing &&
                cachedGeneration_ == Fonts::generation();
    if (!same) {
        layout_.Build(text, st, box);
        cachedText_ = text;
        cachedStyle_ = st;
        cachedBox_ = box;
        // Read after Build, which may itself move the generation; the earlier value would force a
        // rebuild next time.
        cachedGeneration_ = Fonts::generation();
    }
    return layout_;
}

void Text::OnUiDraw(UiMeshBuilder& mesh, const UiFrame& frame) {
    Color c = drawColor();
    if (text.empty() || c.a <= 0) return;
    UiRect r = frame.screen();
    // A fontSize of 14 at k.y 1.5 is laid out at 21 pixels; fabs keeps the size positive under a
    // flipped axis.
    const TextLayout& l = LayoutFor(r.size(), std::fabs(frame.k.y));
    uint32_t rgba = PackColor(c);
    // Whole pixels keep glyphs crisp.
    float ox = std::round(r.min.x), oy = std::round(r.min.y);
    for (const GlyphQuad& q : l.quads())
        mesh.Quad(kFontTexture, ox + q.x0, oy + q.y0, ox + q.x1, oy + q.y1, q.u0, q.v0, q.u1, q.v1, rgba);
}

}  // namespace rescate::ui

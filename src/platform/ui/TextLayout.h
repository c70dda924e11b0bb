#pragma once
// Breaks a UTF-8 text into lines that fit a box and places its glyph quads. Quads are relative
// to the box's bottom-left corner, in pixels, y up. Reuses its vectors between calls.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui/Fonts.h"
#include "platform/ui/UiAlignment.h"

namespace rescate::ui {

struct TextStyle {
    FontStyle font = FontStyle::Normal;
    float pixelSize = 14;
    UiAlignment alignment = UiAlignment::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;  // multiple of the face's line height
};

struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

struct TextLine {
    uint32_t begin, end;  // byte range in the text, without the break
    float width;          // pixels, trailing spaces not counted
    float baseline;       // y of the baseline above the box bottom
};

class TextLayout {
public:
    // False when the face is missing (nothing to draw).
    bool Build(std::string_view text, const TextStyle& style, Vec2 box);
    const std::vector<GlyphQuad>& quads() const { return quads_; }
    const std::vector<TextLine>& lines() const { return lines_; }
    float lineHeight() const { return lineHeight_; }

private:
    bool BuildOnce(std::string_view text, const TextStyle& style, Vec2 box);
    void BreakLines(std::string_view text, const TextStyle& style, float maxWidth, float scale, int bucket);
    std::vector<GlyphQuad> quads_;
    std::vector<TextLine> lines_;
    float lineHeight_ = 0;
};

// Decodes one code point at `i` and advances it; malformed bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace rescate::ui

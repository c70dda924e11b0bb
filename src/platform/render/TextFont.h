#pragma once
// The face of 3D texts: DejaVu Sans baked once by stb_truetype into an alpha bitmap, for the
// characters U+0020 to U+00FF (enough for the game's English and Spanish labels).
#include <cstdint>
#include <string_view>
#include <vector>

namespace rescate {

class TextFont {
public:
    struct Glyph {
        float x0, y0, x1, y1;  // box relative to the pen, pixels, y down
        float u0, v0, u1, v1;
        float advance;
    };
    static constexpr int kFirst = 32, kCount = 224, kSize = 512;
    static constexpr float kPixelHeight = 48;

    // Null (after one error line) when the font file cannot be read.
    static const TextFont* Get();

    const Glyph& glyph(uint32_t codepoint) const;
    float ascent() const { return ascent_; }
    float lineHeight() const { return lineHeight_; }
    const std::vector<uint8_t>& bitmap() const { return bitmap_; }

    // Next code point of UTF-8 text; malformed bytes read as '?'.
    static uint32_t Decode(std::string_view s, size_t& i);

private:
    std::vector<uint8_t> bitmap_;
    Glyph glyphs_[kCount]{};
    float ascent_ = 0, lineHeight_ = 0;
};

}  // namespace rescate

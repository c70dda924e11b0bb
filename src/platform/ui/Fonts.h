#pragma once
// The UI's two faces (DejaVu Sans and DejaVu Sans Bold from fonts-dejavu-core), rasterised by
// stb_truetype on first use into one alpha atlas. Glyphs are cached per size bucket, so a text
// that is scaled every frame reuses a few rasterisations instead of filling the atlas.
#include <cstdint>

#include "platform/ui/UiDrawList.h"

namespace rescate::ui {

enum class FontStyle { Normal, Bold };

struct Glyph {
    // Box relative to the pen on the baseline, in bucket pixels, y up.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
    int index = 0;  // glyph index in the face, for kerning
};

struct FontMetrics {
    float ascent = 0, descent = 0, lineGap = 0;  // bucket pixels; descent is negative
    float lineHeight() const { return ascent - descent + lineGap; }
};

class Fonts {
public:
    static const FontAtlas& Atlas();
    // The rasterisation size used for text drawn at `pixelSize`.
    static int BucketFor(float pixelSize);
    // False (after one error line) when the face cannot be read; texts then draw nothing.
    static bool Metrics(FontStyle style, int bucket, FontMetrics& out);
    // Rasterises on first use; null only when the face is missing. Unknown characters give
    // the face's missing-glyph box. The glyph stays valid until the next call.
    static const Glyph* GetGlyph(FontStyle style, int bucket, uint32_t codepoint);
    static float Kerning(FontStyle style, int bucket, int glyphA, int glyphB);
    // Changes whenever cached glyph texture coordinates stop being valid (atlas grown or reset).
    static uint64_t generation();
};

}  // namespace rescate::ui

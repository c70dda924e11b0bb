/*
 * Loads one TrueType face on first use, bakes its glyphs into a square alpha bitmap and keeps
 * their metrics in pixels. Callers step through a string with Decode and pass each code point to
 * glyph() for its box, texture coordinates and pen advance.
 */
#include "platform/render/TextFont.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/core/Log.h"

namespace rescate {

const TextFont* TextFont::Get() {
    static std::unique_ptr<TextFont> font;
    static bool tried = false;
    if (tried) return font.get();
    // Set before the load is attempted, so a failure is remembered: later calls return null
    // without reading the file or logging again.
    tried = true;
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        Log::Error(std::string("3D text: cannot read the font ") + path + "; texts draw nothing");
        return nullptr;
    }
    auto f = std::make_unique<TextFont>();
    f->bitmap_.assign(static_cast<size_t>(kSize * kSize), 0);
    stbtt_bakedchar baked[kCount];
    stbtt_BakeFontBitmap(data.data(), 0, kPixelHeight, f->bitmap_.data(), kSize, kSize, kFirst, kCount, baked);
    for (int i = 0; i < kCount; ++i) {
        const auto& b = baked[i];
        f->glyphs_[i] = {b.xoff, b.yoff, b.xoff + static_cast<float>(b.x1 - b.x0), b.yoff + static_cast<float>(b.y1 - b.y0),
                         static_cast<float>(b.x0) / kSize, static_cast<float>(b.y0) / kSize,
                         static_cast<float>(b.x1) / kSize, static_cast<float>(b.y1) / kSize, b.xadvance};
    }
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    float scale = stbtt_ScaleForPixelHeight(&info, kPixelHeight);
    f->ascent_ = static_cast<float>(asc) * scale;
    // desc is negative below the baseline, so subtracting it adds to the height.
    f->lineHeight_ = static_cast<float>(asc - desc + gap) * scale;
    font = std::move(f);
    return font.get();
}

const TextFont::Glyph& TextFont::glyph(uint32_t cp) const {
    if (cp < static_cast<uint32_t>(kFirst) || cp >= static_cast<uint32_t>(kFirst + kCount)) cp = '?';
    return glyphs_[cp - kFirst];
}

// i must be below s.size(); each call moves it on by at least one byte, so loops over a string
// end.
uint32_t TextFont::Decode(std::string_view s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return '?';
    // Keeps the lead byte's payload bits: 0xC3 0xB1 gives 3, then 3 << 6 | 0x31 = 0xF1.
    uint32_t cp = c & (0x3Fu >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is left unread and decoded on its own next.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace rescate

/*
 * Turns UTF-8 text into positioned glyph quads in two passes over the same bytes. BreakLines
 * measures glyphs and records each line's byte range and width; BuildOnce then aligns those lines
 * in the box and walks them again to place quads. Both passes must skip the same characters and
 * apply the same kerning, or the widths used for alignment would not match what is drawn. Build
 * repeats the whole when the font atlas changes midway.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace rescate::ui {

uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    size_t n;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
        n = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The last continuation byte sits at i + n, so a sequence cut off by the end of the text is
    // malformed. Advancing by a single byte lets decoding pick up again at the very next one.
    if (i + n >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (size_t k = 1; k <= n; ++k) {
        auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        // Six payload bits per byte: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (t & 0x3F);
    }
    i += n + 1;
    return cp;
}

void TextLayout::BreakLines(std::string_view text, const TextStyle& style, float maxWidth, float scale,
                            int bucket) {
    uint32_t lineBegin = 0;
    float pen = 0;
    int prevGlyph = 0;
    // The last place the line may break: after a run of spaces.
    bool haveBreak = false;
    uint32_t breakEnd = 0, breakResume = 0;
    float breakWidth = 0;
    bool inSpaces = false;
    float widthBeforeSpaces = 0;
    uint32_t spacesBegin = 0;

    auto endLine = [&](uint32_t end, float width, uint32_t resume) {
        lines_.push_back({lineBegin, end, width, 0});
        lineBegin = resume;
        pen = 0;
        prevGlyph = 0;
        haveBreak = false;
        inSpaces = false;
    };

    size_t i = 0;
    while (i < text.size()) {
        size_t at = i;
        uint32_t cp = NextCodepoint(text, i);
        if (cp == '\n') {
            endLine(static_cast<uint32_t>(at), inSpaces ? widthBeforeSpaces : pen, static_cast<uint32_t>(i));
            continue;
        }
        if (cp == '\r') continue;
        const Glyph* g = Fonts::GetGlyph(style.font, bucket, cp);
        if (!g) continue;
        float kern = prevGlyph ? Fonts::Kerning(style.font, bucket, prevGlyph, g->index) * scale : 0;
        float advance = g->advance * scale;
        if (cp == ' ') {
            if (!inSpaces) {
                inSpaces = true;
                widthBeforeSpaces = pen;
                spacesBegin = static_cast<uint32_t>(at);
            }
            // Spaces skip the width check, so a run of them may hang over the edge without causing
            // a break.
            pen += kern + advance;
            prevGlyph = g->index;
            continue;
        }
        if (inSpaces) {
            inSpaces = false;
            // Spaces that open a line are no break point; breaking there would emit an empty line.
            if (spacesBegin > lineBegin) {
                haveBreak = true;
                breakEnd = spacesBegin;
                breakResume = static_cast<uint32_t>(at);
                breakWidth = widthBeforeSpaces;
            }
        }
        // Ink can reach past the advance, so the farther of the two decides the fit.
        float right = pen + kern + std::max(advance, g->x1 * scale);
        // With glyphs 10 wide, a space of 5 and a box of 40, the second b of "aa bb" would end at
        // 45: the line becomes bytes 0 to 2 with width 20 and scanning resumes at byte 3.
        // Requiring at > lineBegin lets a line's first character stay even when it is too wide, so
        // a box narrower than a glyph cannot loop forever.
        if (style.wrap && right > maxWidth + 0.01f && at > lineBegin) {
            if (haveBreak) {
                // Back up to the last space and start over from the word after it.
                endLine(breakEnd, breakWidth, breakResume);
                i = breakResume;
                continue;
            }
            // One word wider than the box: break inside it.
            endLine(static_cast<uint32_t>(at), pen, static_cast<uint32_t>(at));
            i = at;
            continue;
        }
        pen += kern + advance;
        prevGlyph = g->index;
    }
    // Runs for empty text too, so there is at least one line and lines_.size() - 1 in BuildOnce
    // cannot wrap around.
    lines_.push_back({lineBegin, static_cast<uint32_t>(text.size()), inSpaces ? widthBeforeSpaces : pen, 0});
}

bool TextLayout::Build(std::string_view text, const TextStyle& style, Vec2 box) {
    // Rasterising a glyph may grow or reset the atlas under quads placed before it: redo.
    for (int attempt = 0; attempt < 3; ++attempt) {
        uint64_t generation = Fonts::generation();
        if (!BuildOnce(text, style, box)) return false;
        if (Fonts::generation() == generation) break;
    }
    return true;
}

bool TextLayout::BuildOnce(std::string_view text, const TextStyle& style, Vec2 box) {
    quads_.clear();
    lines_.clear();
    // At most a glyph a byte; room for a usual label at once, so a count on the HUD gaining a
    // digit in a fight grows nothing.
    constexpr size_t kUsualText = 64;
    const size_t room = std::max(text.size(), kUsualText);
    if (quads_.capacity() < room) quads_.reserve(room);
    // A size of zero or less counts as success, with no lines or quads.
    if (style.pixelSize <= 0) return true;
    int bucket = Fonts::BucketFor(style.pixelSize);
    FontMetrics m;
    if (!Fonts::Metrics(style.font, bucket, m)) return false;
    // Glyph measures come at the bucket's size; a bucket of 32 for 24 pixels would give a scale of
    // 0.75.
    float scale = style.pixelSize / static_cast<float>(bucket);

    BreakLines(text, style, box.x, scale, bucket);

    lineHeight_ = m.lineHeight() * scale * style.lineSpacing;
    float ascent = m.ascent * scale, descent = m.descent * scale;
    float blockHeight = lineHeight_ * static_cast<float>(lines_.size() - 1) + (ascent - descent);
    float fromTop = AlignFromTop(style.alignment);
    // For a box 100 high and a block of 40, the top is at 100 for upper, 70 for middle and 40 for
    // lower.
    float blockTop = box.y - (box.y - blockHeight) * fromTop;
    float ax = AlignX(style.alignment);
    for (size_t l = 0; l < lines_.size(); ++l) {
        TextLine& line = lines_[l];
        line.baseline = blockTop - ascent - lineHeight_ * static_cast<float>(l);
        float pen = (box.x - line.width) * ax;
        int prevGlyph = 0;
        std::string_view s = text.substr(line.begin, line.end - line.begin);
        size_t i = 0;
        while (i < s.size()) {
            uint32_t cp = NextCodepoint(s, i);
            if (cp == '\r') continue;
            const Glyph* g = Fonts::GetGlyph(style.font, bucket, cp);
            if (!g) continue;
            if (prevGlyph) pen += Fonts::Kerning(style.font, bucket, prevGlyph, g->index) * scale;
            // Glyphs without width get no quad but still advance the pen.
            if (g->x1 > g->x0)
                quads_.push_back({pen + g->x0 * scale, line.baseline + g->y0 * scale, pen + g->x1 * scale,
                                  line.baseline + g->y1 * scale, g->u0, g->v0, g->u1, g->v1});
            pen += g->advance * scale;
            prevGlyph = g->index;
        }
    }
    return true;
}

}  // namespace rescate::ui

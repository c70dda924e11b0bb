/*
 * Turns a request for style, size bucket and codepoint into a glyph box with texture coordinates
 * in one shared alpha atlas. GetGlyph looks in the glyph table first; on a miss it loads the face,
 * has Place reserve an area, rasterises into the atlas and stores the result. One State object
 * holds all of this without a lock, so calls must not overlap between threads. The generation
 * changes when stored texture coordinates go stale, the atlas version when new pixels are written
 * or the atlas is wiped.
 */
#include "platform/ui/Fonts.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace rescate::ui {
namespace {

// Must stay ascending: BucketFor takes the first entry that is large enough.
constexpr int kBuckets[] = {12, 16, 20, 24, 32, 40, 48, 64, 80, 96};
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasMaxHeight = 2048;
constexpr int kPad = 1;

// Indexed by the value of FontStyle, as are the faces in State, so the order must follow that
// enum.
const char* const kFacePaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

// stb's font info keeps a pointer into `data`, so the bytes must stay unchanged in memory as long
// as `info` is used.
struct Face {
    bool tried = false;
    bool ok = false;
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

// The rasterised glyphs by (style, bucket, codepoint), in flat open-addressed slots: a text
// showing a glyph for the first time mid-fight asks the heap for nothing until the table
// grows (it starts with room for several sizes of a whole alphabet).
class GlyphTable {
public:
    GlyphTable() { Rehash(1024); }
    Glyph* Find(uint64_t key) {
        // The probe ends because Insert keeps at least half of the slots empty.
        for (size_t i = Home(key);; i = (i + 1) & mask_) {
            if (keys_[i] == key) return &glyphs_[i];
            if (keys_[i] == kEmpty) return nullptr;
        }
    }
    // Invalidates pointers taken before when it grows.
    Glyph* Insert(uint64_t key, const Glyph& g) {
        // Keeps the table at most half full: with 1024 slots the 513th glyph makes it 2048. The
        // test runs before the key is looked up, so replacing an entry can grow it too.
        if ((count_ + 1) * 2 > keys_.size()) Rehash(keys_.size() * 2);
        size_t i = Home(key);
        while (keys_[i] != kEmpty && keys_[i] != key) i = (i + 1) & mask_;
        if (keys_[i] == kEmpty) ++count_;
        keys_[i] = key;
        glyphs_[i] = g;
        return &glyphs_[i];
    }
    // Old glyphs stay in their slots but cannot be reached without their keys; the capacity is
    // kept.
    void Clear() {
        std::fill(keys_.begin(), keys_.end(), kEmpty);
        count_ = 0;
    }
    template <class F>
    void ForEach(F&& f) {
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] != kEmpty) f(glyphs_[i]);
    }

private:
    // No real key has all bits set, since the style above bit 48 is only 0 or 1.
    static constexpr uint64_t kEmpty = ~0ull;
    // The mask acts as a modulo only while the slot count is a power of two, which 1024 and its
    // doublings are.
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask_; }
    // The swaps leave the old entries in the locals. The new mask and a zero count must be set
    // before the loop, because Insert uses both while it places the entries again.
    void Rehash(size_t slots) {
        std::vector<uint64_t> keys(slots, kEmpty);
        std::vector<Glyph> glyphs(slots);
        keys.swap(keys_);
        glyphs.swap(glyphs_);
        mask_ = slots - 1;
        count_ = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != kEmpty) Insert(keys[i], glyphs[i]);
    }
    std::vector<uint64_t> keys_;
    std::vector<Glyph> glyphs_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

struct State {
    FontAtlas atlas{kAtlasWidth, 256, std::vector<uint8_t>(size_t(kAtlasWidth) * 256, 0), 1};
    uint64_t generation = 1;
    Face faces[2];
    GlyphTable glyphs;
    std::vector<unsigned char> scratch;
    // The pen is the top-left corner of the next free area; rowHeight is the tallest glyph on the
    // current shelf.
    int penX = kPad, penY = kPad, rowHeight = 0;
};

State& S() {
    static State s;
    return s;
}

// A face is read once. `tried` is set before the outcome is known, so a failure is logged once and
// later calls return null without touching the disk.
Face* LoadFace(FontStyle style) {
    Face& f = S().faces[static_cast<int>(style)];
    if (!f.tried) {
        f.tried = true;
        std::ifstream in(kFacePaths[static_cast<int>(style)], std::ios::binary);
        f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        f.ok = !f.data.empty() && stbtt_InitFont(&f.info, f.data.data(), stbtt_GetFontOffsetForIndex(f.data.data(), 0));
        if (!f.ok)
            Log::Error(std::string("UI font missing or unreadable: ") + kFacePaths[static_cast<int>(style)] +
                       " (texts in it will not be drawn)");
    }
    return f.ok ? &f : nullptr;
}

// stb scales so that ascent minus descent equals the bucket in pixels.
float ScaleOf(Face& f, int bucket) { return stbtt_ScaleForPixelHeight(&f.info, static_cast<float>(bucket)); }

// Pixels and table are cleared together, since a surviving entry would point at an area soon given
// to another glyph.
void Reset(State& s) {
    s.glyphs.Clear();
    std::fill(s.atlas.alpha.begin(), s.atlas.alpha.end(), 0);
    s.penX = s.penY = kPad;
    s.rowHeight = 0;
    ++s.generation;
    ++s.atlas.version;
}

// A free w x h area of the atlas (shelf packing); grows the atlas, or starts it afresh when full.
bool Place(State& s, int w, int h, int& x, int& y) {
    // Refuses what would not fit even an empty atlas of full height, so the area is sure to fit
    // after a Reset.
    if (w + 2 * kPad > s.atlas.width || h + 2 * kPad > kAtlasMaxHeight) return false;
    if (s.penX + w + kPad > s.atlas.width) {
        s.penX = kPad;
        s.penY += s.rowHeight + kPad;
        s.rowHeight = 0;
    }
    // The height doubles from 256 up to 2048; only a full atlas of that height is wiped.
    while (s.penY + h + kPad > s.atlas.height) {
        if (s.atlas.height >= kAtlasMaxHeight) {
            Reset(s);
            break;
        }
        s.atlas.height *= 2;
        // The width stays the same, so existing rows keep their offsets and the new ones are added
        // below as zeros.
        s.atlas.alpha.resize(size_t(s.atlas.width) * size_t(s.atlas.height), 0);
        // A glyph at row 128 of 256 has v 0.5; in 512 rows the same pixels are at 0.25.
        s.glyphs.ForEach([](Glyph& g) {
            g.v0 *= 0.5f;
            g.v1 *= 0.5f;
        });
        ++s.generation;  // cached quads hold v coordinates, which depend on the height
    }
    x = s.penX;
    y = s.penY;
    s.penX += w + kPad;
    s.rowHeight = std::max(s.rowHeight, h);
    return true;
}

}  // namespace

const FontAtlas& Fonts::Atlas() { return S().atlas; }

uint64_t Fonts::generation() { return S().generation; }

int Fonts::BucketFor(float pixelSize) {
    // Allows 5% enlargement before the next bucket: 12.5 uses 12, 13 uses 16. Beyond the last
    // bucket the text is drawn from the 96 pixel glyphs.
    for (int b : kBuckets)
        if (pixelSize <= b * 1.05f) return b;
    return kBuckets[std::size(kBuckets) - 1];
}

bool Fonts::Metrics(FontStyle style, int bucket, FontMetrics& out) {
    Face* f = LoadFace(style);
    if (!f) return false;
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&f->info, &asc, &desc, &gap);
    float sc = ScaleOf(*f, bucket);
    out = {asc * sc, desc * sc, gap * sc};
    return true;
}

const Glyph* Fonts::GetGlyph(FontStyle style, int bucket, uint32_t cp) {
    State& s = S();
    // The codepoint fills the low 32 bits, the bucket starts at bit 32 and the style at bit 48, so
    // a bucket must stay below 65536.
    uint64_t key = (uint64_t(style) << 48) | (uint64_t(bucket) << 32) | cp;
    if (Glyph* g = s.glyphs.Find(key)) return g;
    Face* f = LoadFace(style);
    if (!f) return nullptr;
    const int gi = stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp));
    float sc = ScaleOf(*f, bucket);
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f->info, gi, &adv, &lsb);
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetGlyphBitmapBox(&f->info, gi, sc, sc, &ix0, &iy0, &ix1, &iy1);
    Glyph g;
    g.index = gi;
    g.advance = adv * sc;
    int w = ix1 - ix0, h = iy1 - iy0;
    int x = 0, y = 0;
    // A blank glyph such as a space has an empty box. It takes no atlas area but is still cached,
    // with its advance and a zero box.
    if (w > 0 && h > 0) {
        if (Place(s, w, h, x, y)) {
            // The address is taken after Place, which may have resized the pixel vector; the atlas
            // width is the row stride.
            stbtt_MakeGlyphBitmap(&f->info, &s.atlas.alpha[size_t(y) * size_t(s.atlas.width) + size_t(x)], w, h,
                                  s.atlas.width, sc, sc, gi);
            ++s.atlas.version;
            // stb's box has y down from the baseline; ours is y up.
            g.x0 = static_cast<float>(ix0);
            g.x1 = static_cast<float>(ix1);
            // A box from -12 to 3 in stb's terms becomes y0 = -3 and y1 = 12.
            g.y0 = static_cast<float>(-iy1);
            g.y1 = static_cast<float>(-iy0);
            g.u0 = static_cast<float>(x) / s.atlas.width;
            g.u1 = static_cast<float>(x + w) / s.atlas.width;
            g.v0 = static_cast<float>(y) / s.atlas.height;  // top row of the glyph
            g.v1 = static_cast<float>(y + h) / s.atlas.height;
        }
    }
    // Insert has to follow Place, because a Reset in there would drop an entry made earlier.
    return s.glyphs.Insert(key, g);
}

float Fonts::Kerning(FontStyle style, int bucket, int a, int b) {
    Face* f = LoadFace(style);
    // Index 0 is the missing glyph, which takes no kerning.
    if (!f || a == 0 || b == 0) return 0;
    return stbtt_GetGlyphKernAdvance(&f->info, a, b) * ScaleOf(*f, bucket);
}

}  // namespace rescate::ui

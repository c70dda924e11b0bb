#include "platform/ui/Fonts.h"

#include <gtest/gtest.h>

#include <vector>

namespace rescate::test {
namespace {

using ui::Fonts;

// The texels under a glyph's texture box, read through its texture coordinates.
std::vector<uint8_t> Texels(const ui::Glyph& g) {
    const ui::FontAtlas& a = Fonts::Atlas();
    int x0 = static_cast<int>(g.u0 * a.width + 0.5f), x1 = static_cast<int>(g.u1 * a.width + 0.5f);
    int y0 = static_cast<int>(g.v0 * a.height + 0.5f), y1 = static_cast<int>(g.v1 * a.height + 0.5f);
    std::vector<uint8_t> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.push_back(a.alpha[size_t(y) * size_t(a.width) + size_t(x)]);
    return out;
}

TEST(FontAtlasTest, GlyphsKeepPointingAtTheirPixelsWhenTheAtlasGrows) {
    const int bucket = Fonts::BucketFor(200);  // the largest size, to fill the atlas fast
    const ui::Glyph* a = Fonts::GetGlyph(ui::FontStyle::Bold, bucket, 'A');
    ASSERT_NE(a, nullptr);
    std::vector<uint8_t> before = Texels(*a);
    ASSERT_FALSE(before.empty());
    int height = Fonts::Atlas().height;
    uint64_t generation = Fonts::generation();
    uint64_t version = Fonts::Atlas().version;
    for (uint32_t cp = 0x100; Fonts::Atlas().height == height && cp < 0x200; ++cp)
        Fonts::GetGlyph(ui::FontStyle::Bold, bucket, cp);
    ASSERT_GT(Fonts::Atlas().height, height) << "the atlas never grew";
    EXPECT_NE(Fonts::generation(), generation);  // cached text quads must be rebuilt
    EXPECT_GT(Fonts::Atlas().version, version);  // and the texture uploaded again
    EXPECT_EQ(Texels(*Fonts::GetGlyph(ui::FontStyle::Bold, bucket, 'A')), before);
}

}  // namespace
}  // namespace rescate::test

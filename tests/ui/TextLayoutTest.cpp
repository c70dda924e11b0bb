/*
 * Builds text layouts without a world or a canvas and checks their lines, their glyph quads and
 * the UTF-8 decoding beneath them. Expected widths are measured with the same layout code, so the
 * tests don't depend on the exact widths in the font. Positions are inside the box, with y
 * pointing up from its bottom edge.
 */
#include "platform/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace rescate::test {
namespace {

using ui::TextLayout;
using ui::TextStyle;
using ui::UiAlignment;

// A line holds byte offsets into the source text, with end one past its last byte.
std::string LineText(const std::string& s, const ui::TextLine& l) { return s.substr(l.begin, l.end - l.begin); }

std::vector<std::string> Lines(const std::string& s, const TextLayout& t) {
    std::vector<std::string> out;
    for (const auto& l : t.lines()) out.push_back(LineText(s, l));
    return out;
}

// Wrapping is off, so the text stays on one line and the box width has no effect on the result.
float Width(const std::string& s, float size) {
    TextLayout t;
    TextStyle st;
    st.pixelSize = size;
    st.wrap = false;
    t.Build(s, st, {10000, 100});
    return t.lines()[0].width;
}

// The boxes are given as multiples of the measured word. The 2 extra pixels absorb rounding but
// are too narrow for another letter, so "hellohello" has to break after exactly five. Spaces at a
// break belong to neither line, even three in a row, and an empty text still has one empty line.
TEST(TextLayoutTest, WrapsAtSpacesExplicitBreaksAndInsideOverlongWords) {
    const float size = 20;
    float hello = Width("hello", size);
    ASSERT_GT(hello, 20);
    struct Case {
        std::string text;
        float boxWidth;
        bool wrap;
        std::vector<std::string> lines;
    } cases[] = {
        {"hello hello", hello + 2, true, {"hello", "hello"}},
        {"hello hello", hello * 3, true, {"hello hello"}},
        {"hello hello", hello + 2, false, {"hello hello"}},
        {"hello   hello hello", hello + 2, true, {"hello", "hello", "hello"}},
        {"one\ntwo", 1000, true, {"one", "two"}},
        {"hellohello", hello + 2, true, {"hello", "hello"}},
        {"", 100, true, {""}},
    };
    for (const Case& c : cases) {
        TextLayout t;
        TextStyle st;
        st.pixelSize = size;
        st.wrap = c.wrap;
        ASSERT_TRUE(t.Build(c.text, st, {c.boxWidth, 200}));
        EXPECT_EQ(Lines(c.text, t), c.lines) << c.text << " in " << c.boxWidth;
        // An unwrapped line may run past the box, as the third case does, so the limit holds for
        // wrapped text alone.
        for (const auto& l : t.lines())
            if (c.wrap) {
                EXPECT_LE(l.width, c.boxWidth + 0.01f) << c.text;
            }
    }
}

// Measures the ink, meaning the box around all the quads, because that is what a player sees. A
// wanted centre of -1 means that the axis is checked against an edge instead.
TEST(TextLayoutTest, AlignsLinesInsideTheBox) {
    const Vec2 box{400, 200};
    const float size = 24;
    struct Case {
        UiAlignment align;
        float wantCentreX;  // of the ink, as a fraction of the box
        float wantCentreY;
    } cases[] = {
        {UiAlignment::UpperLeft, -1, -1},   {UiAlignment::MiddleCenter, 0.5f, 0.5f},
        {UiAlignment::LowerRight, -1, -1},  {UiAlignment::UpperCenter, 0.5f, -1},
    };
    for (const Case& c : cases) {
        TextLayout t;
        TextStyle st;
        st.pixelSize = size;
        st.alignment = c.align;
        ASSERT_TRUE(t.Build("Mision 1", st, box));
        // The bounds start inside out, so a layout without quads would fail the checks below
        // instead of passing them.
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const auto& q : t.quads()) {
            x0 = std::min(x0, q.x0);
            x1 = std::max(x1, q.x1);
            y0 = std::min(y0, q.y0);
            y1 = std::max(y1, q.y1);
        }
        // Relies on the enum listing the alignments row by row from the top, left to right:
        // UpperLeft is 0, MiddleCenter 4 and LowerRight 8.
        int col = static_cast<int>(c.align) % 3, row = static_cast<int>(c.align) / 3;
        if (col == 0) {
            // The few pixels of tolerance leave room for the blank margin that a glyph has beside
            // its ink.
            EXPECT_NEAR(x0, 0, 3) << int(c.align);
        }
        if (col == 2) {
            EXPECT_NEAR(x1, box.x, 3) << int(c.align);
        }
        if (c.wantCentreX >= 0) {
            EXPECT_NEAR((x0 + x1) / 2, box.x * c.wantCentreX, 2) << int(c.align);
        }
        // Upper: the ink starts just under the top; lower: the descender room sits on the bottom.
        if (row == 0) {
            EXPECT_TRUE(y1 <= box.y && y1 > box.y - size) << int(c.align);
        }
        if (row == 2) {
            EXPECT_TRUE(y0 >= 0 && y0 < size * 0.5f) << int(c.align);
        }
        if (c.wantCentreY >= 0) {
            EXPECT_NEAR((y0 + y1) / 2, box.y * c.wantCentreY, size * 0.3f) << int(c.align);
        }
    }
}

TEST(TextLayoutTest, LineSpacingScalesTheDistanceBetweenBaselines) {
    float gaps[2];
    for (int i = 0; i < 2; ++i) {
        TextLayout t;
        TextStyle st;
        st.pixelSize = 20;
        st.lineSpacing = i == 0 ? 1.0f : 2.0f;
        t.Build("a\nb", st, {100, 100});
        ASSERT_EQ(t.lines().size(), 2u);
        // The first line has the higher baseline, so the gap comes out positive.
        gaps[i] = t.lines()[0].baseline - t.lines()[1].baseline;
    }
    EXPECT_GE(gaps[0], 20);  // a line is at least the font size
    EXPECT_NEAR(gaps[1], 2 * gaps[0], 1e-3f);
}

// A broken sequence becomes the mark U+FFFD and uses up just the broken bytes: in the fourth case
// the bracket after the lone lead byte must survive. The euro sign shows a three-byte sequence:
// 0x2000 + 0x80 + 0x2C = 0x20AC. The last literal is split in two because b would otherwise be
// read as part of the hex escape.
TEST(TextLayoutTest, DecodesUtf8AndSurvivesBrokenBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> codepoints;
    } cases[] = {
        {"\xC2\xBFSe\xC3\xB1or?", {0xBF, 'S', 'e', 0xF1, 'o', 'r', '?'}},
        {"a\xE2\x82\xAC", {'a', 0x20AC}},
        {"\xC3", {0xFFFD}},                 // cut short
        {"\xC3(", {0xFFFD, '('}},           // bad continuation
        {"\xFF" "b", {0xFFFD, 'b'}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        // NextCodepoint moves i forward itself. It has to do so on broken bytes too, or this loop
        // would never end.
        for (size_t i = 0; i < c.text.size();) got.push_back(ui::NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.codepoints);
    }
    TextLayout t;
    TextStyle st;
    EXPECT_TRUE(t.Build("\xC2\xBFSe\xC3\xB1or? \xFF", st, {500, 50}));
    // The space moves the text on but has no quad.
    EXPECT_EQ(t.quads().size(), 8u);  // seven letters and the replacement mark
}

}  // namespace
}  // namespace rescate::test

/*
 * Checks where UI elements end up on the screen, in pixels with y pointing up. A test loads a tree
 * from JSON, steps a frame so that the layout runs, and compares ScreenRect of a path with a
 * rectangle worked out by hand. The cases start with anchors and pivots, go on to the canvas scale
 * and its viewport, and end with a grid placing its children. After a change to the screen, the
 * viewport or the grid, another frame is stepped before rectangles are read again.
 */
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayoutGroup.h"

#include "UiFixture.h"

namespace rescate::test {
namespace {

using ui::UiRect;

// Compares edge by edge within a hundredth of a pixel, because anchors and scales are multiplied
// as floats.
void ExpectRect(const UiRect& got, const UiRect& want, const char* what) {
    EXPECT_NEAR(got.min.x, want.min.x, 0.01f) << what;
    EXPECT_NEAR(got.min.y, want.min.y, 0.01f) << what;
    EXPECT_NEAR(got.max.x, want.max.x, 0.01f) << what;
    EXPECT_NEAR(got.max.y, want.max.y, 0.01f) << what;
}

TEST_F(UiTest, AnchorsPivotsAndOffsetsGiveTheExpectedScreenRects) {
    // Canvas designed at 1280x720, shown at 1280x720: one canvas unit is one pixel.
    Load(R"([{"name": "C", "behaviours": [{"type": "Canvas"}], "children": [
      {"name": "Centre", "behaviours": [{"type": "RectTransform", "sizeDelta": [200, 100]}]},
      {"name": "TopLeft", "behaviours": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
          "pivot": [0, 1], "anchoredPosition": [10, -20], "sizeDelta": [300, 40]}],
       "children": [
         {"name": "Fill", "behaviours": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
             "sizeDelta": [-10, -10]}]},
         {"name": "RightHalf", "behaviours": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [1, 1],
             "sizeDelta": [0, 0]}]}
       ]},
      {"name": "BottomBar", "behaviours": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0],
          "pivot": [0.5, 0], "sizeDelta": [-40, 60], "anchoredPosition": [0, 5]}]},
      {"name": "Scaled", "behaviours": [{"type": "RectTransform", "pivot": [0, 0.5], "sizeDelta": [100, 20],
          "scale": [0.5, 1]}]},
      {"name": "MovedByTransform", "position": [30, -10, 0], "scale": [2, 2, 1],
       "behaviours": [{"type": "RectTransform", "sizeDelta": [10, 10]}]}
    ]}])");
    Frame();
    // TopLeft's pivot lands at (0 + 10, 720 - 20) = (10, 700) and the box hangs down to 660. A
    // negative sizeDelta shrinks a stretched box: BottomBar is 1280 - 40 = 1240 wide. Scaled
    // shrinks towards its pivot on the left edge, so it ends at 640 + 100 * 0.5 = 690.
    // MovedByTransform is shifted to the centre (670, 350), and its 10 units double to 20.
    struct Case {
        const char* path;
        UiRect want;
    } cases[] = {
        {"C/Centre", {{540, 310}, {740, 410}}},
        {"C/TopLeft", {{10, 660}, {310, 700}}},
        {"C/TopLeft/Fill", {{15, 665}, {305, 695}}},
        {"C/TopLeft/RightHalf", {{160, 660}, {310, 700}}},
        {"C/BottomBar", {{20, 5}, {1260, 65}}},
        {"C/Scaled", {{640, 350}, {690, 370}}},
        {"C/MovedByTransform", {{660, 340}, {680, 360}}},
    };
    for (const Case& c : cases) ExpectRect(ScreenRect(c.path), c.want, c.path);
}

TEST_F(UiTest, CanvasScalesWithTheScreenFromItsReferenceResolution) {
    Load(R"([{"name": "C", "behaviours": [{"type": "Canvas", "referenceResolution": [1280, 720],
        "matchWidthOrHeight": 1}], "children": [
      {"name": "Corner", "behaviours": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
          "pivot": [1, 1], "sizeDelta": [100, 50]}]}]}])");
    // With a match of 1 the height alone sets the scale: 1440 / 720 = 2 turns the 100 x 50 corner
    // into 200 x 100.
    struct Case {
        Vec2 screen;
        UiRect want;
    } cases[] = {
        {{1280, 720}, {{1180, 670}, {1280, 720}}},
        {{2560, 1440}, {{2360, 1340}, {2560, 1440}}},
        // Matching the height: a wider screen keeps the element's height in proportion.
        {{1920, 720}, {{1820, 670}, {1920, 720}}},
    };
    for (const Case& c : cases) {
        Screen(c.screen.x, c.screen.y);
        Frame();
        ExpectRect(ScreenRect("C/Corner"), c.want, "corner");
    }
    auto* canvas = Get<ui::Canvas>("C");
    // A viewport of the screen (a split-screen quarter, a half) lays the tree out and scales it
    // as a screen of that size at that place; a viewport past the edge is clipped to it.
    struct ViewCase {
        // Left, bottom, width and height as fractions of the screen. The first view is 640 x 360,
        // so the scale is 0.5 and the corner measures 50 x 25. The last one reaches past the edge
        // and is cut to the same quarter as the second.
        Vec4 viewport;
        UiRect want;
    } views[] = {
        {{0, 0, 0.5f, 0.5f}, {{590, 335}, {640, 360}}},
        {{0.5f, 0.5f, 0.5f, 0.5f}, {{1230, 695}, {1280, 720}}},
        {{0.5f, 0, 0.5f, 1}, {{1180, 670}, {1280, 720}}},
        {{0.5f, 0.5f, 1, 1}, {{1230, 695}, {1280, 720}}},
    };
    // The loop above leaves the screen at 1920 x 720, and the fractions below are worked out for
    // 1280 x 720.
    Screen(1280, 720);
    for (const ViewCase& v : views) {
        canvas->viewport = v.viewport;
        Frame();
        ExpectRect(ScreenRect("C/Corner"), v.want, "corner of a viewport");
    }
    // ScaleFor takes the size as an argument, so no frame is needed. A plain average of the ratios
    // 2 and 1 would give 1.5 instead.
    canvas->matchWidthOrHeight = 0.5f;
    // Twice as wide, same height: the blend in log space gives sqrt(2).
    EXPECT_NEAR(canvas->ScaleFor({2560, 720}), std::sqrt(2.0f), 1e-4f);
}

TEST_F(UiTest, GridLayoutPlacesActiveChildrenInCells) {
    Load(R"([{"name": "C", "behaviours": [{"type": "Canvas"}], "children": [
      {"name": "Grid", "behaviours": [
         {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
          "sizeDelta": [400, 300]},
         {"type": "GridLayoutGroup", "cellSize": [100, 50], "spacing": [10, 5], "columns": 3,
          "padding": [4, 0, 6, 0]}],
       "children": [
         {"name": "A", "behaviours": [{"type": "RectTransform"}]},
         {"name": "Hidden", "active": false, "behaviours": [{"type": "RectTransform"}]},
         {"name": "B", "behaviours": [{"type": "RectTransform", "anchoredPosition": [999, 999]}]},
         {"name": "C", "behaviours": [{"type": "RectTransform", "pivot": [0, 0]}]},
         {"name": "D", "behaviours": [{"type": "RectTransform"}]}
       ]}]}])");
    Frame();
    // Grid's top-left corner is the screen's (0, 720).
    struct Case {
        // The padding puts the first cell 4 from the left and 6 below the top, at 714. Columns are
        // 100 + 10 apart and rows 50 + 5, so D, the fourth active child, starts the next row at
        // 659. Hidden takes no cell, and neither B's own position nor C's pivot shifts the cell it
        // fills.
        const char* path;
        UiRect want;
    } cases[] = {
        {"C/Grid/A", {{4, 664}, {104, 714}}},
        {"C/Grid/B", {{114, 664}, {214, 714}}},
        {"C/Grid/C", {{224, 664}, {324, 714}}},
        {"C/Grid/D", {{4, 609}, {104, 659}}},
    };
    for (const Case& c : cases) ExpectRect(ScreenRect(c.path), c.want, c.path);

    // Without a column count, as many columns as fit the width: (400 - 4 + 10) / 110 = 3.
    auto* grid = Get<ui::GridLayoutGroup>("C/Grid");
    // Zero makes the grid count its columns from the width: (400 - 4 + 10) / (190 + 10) = 2.03
    // gives two, so the third active child opens the second row.
    grid->columns = 0;
    grid->cellSize = {190, 50};
    Frame();
    ExpectRect(ScreenRect("C/Grid/C"), {{4, 609}, {194, 659}}, "two columns of 190");
}

}  // namespace
}  // namespace rescate::test

/*
 * Looks up fixed layouts by player count: one table of views and one of divider lines for each
 * count from two to four.
 */
#include "cameras/SplitScreen.h"

#include <array>

namespace rescate {

namespace {
// In each view table the position is the player index; here 0 is the left half and 1 the right.
const std::array<Vec4, 2> kTwo{Vec4(0, 0, 0.5f, 1), Vec4(0.5f, 0, 0.5f, 1)};
const std::array<Vec4, 3> kThree{Vec4(0.25f, 0.5f, 0.5f, 0.5f), Vec4(0, 0, 0.5f, 0.5f), Vec4(0.5f, 0, 0.5f, 0.5f)};
const std::array<Vec4, 4> kFour{Vec4(0, 0.5f, 0.5f, 0.5f), Vec4(0.5f, 0.5f, 0.5f, 0.5f), Vec4(0, 0, 0.5f, 0.5f),
                                Vec4(0.5f, 0, 0.5f, 0.5f)};

const std::array<Vec4, 1> kTwoLines{Vec4(0.5f, 0, 0, 1)};
// Three: under the top view, between the bottom two, and the top view's sides.
const std::array<Vec4, 4> kThreeLines{Vec4(0, 0.5f, 1, 0), Vec4(0.5f, 0, 0, 0.5f), Vec4(0.25f, 0.5f, 0, 0.5f),
                                      Vec4(0.75f, 0.5f, 0, 0.5f)};
const std::array<Vec4, 2> kFourLines{Vec4(0.5f, 0, 0, 1), Vec4(0, 0.5f, 1, 0)};
}  // namespace

std::optional<Vec4> SplitScreen::Viewport(int players, int index) {
    std::span<const Vec4> views;
    if (players == 2) views = kTwo;
    else if (players == 3) views = kThree;
    else if (players == 4) views = kFour;
    // Any other player count leaves `views` empty, so no index passes.
    if (index < 0 || static_cast<size_t>(index) >= views.size()) return std::nullopt;
    return views[static_cast<size_t>(index)];
}

// The spans point into the constant tables above, so callers may keep them.
std::span<const Vec4> SplitScreen::Dividers(int players) {
    if (players == 2) return kTwoLines;
    if (players == 3) return kThreeLines;
    if (players == 4) return kFourLines;
    return {};
}

}  // namespace rescate

#pragma once
// Where each player's view sits on a split screen, and the thin lines between the views. Rects
// are x, y (from the bottom), width, height in screen fractions, as a camera's rect. Player 1
// of three has the top half's middle; the top corners beside it stay dark.
#include <optional>
#include <span>

#include "platform/core/Math.h"

namespace rescate {

struct SplitScreen {
    // The view of player index `index` (0..players-1) among 2 to 4 players; none otherwise.
    static std::optional<Vec4> Viewport(int players, int index);
    // The lines between the views of `players`, each of zero width or height (the drawer gives
    // them their thickness); empty for fewer than two or more than four players.
    static std::span<const Vec4> Dividers(int players);
};

}  // namespace rescate

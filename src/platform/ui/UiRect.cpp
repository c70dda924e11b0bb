/*
 * Packs a float colour into 32 bits, each channel clamped and rounded: 0.5 becomes 128.
 */
#include "platform/ui/UiRect.h"

#include <cmath>

namespace rescate::ui {

uint32_t PackColor(const Color& c) {
    auto ch = [](float v) { return static_cast<uint32_t>(std::lround(math::Clamp01(v) * 255.0f)); };
    return ch(c.r) | (ch(c.g) << 8) | (ch(c.b) << 16) | (ch(c.a) << 24);
}

}  // namespace rescate::ui

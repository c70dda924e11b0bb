#pragma once
// Where content sits inside a rectangle (texts, grid blocks).
#include "platform/core/Reflect.h"

namespace rescate::ui {

enum class UiAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// 0 left, 0.5 centre, 1 right.
inline float AlignX(UiAlignment a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
// 0 top, 0.5 middle, 1 bottom.
inline float AlignFromTop(UiAlignment a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

}  // namespace rescate::ui

RESCATE_ENUM_NAMES(rescate::ui::UiAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                   "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");

#pragma once
// The few engine pieces a weapon writes to on its owner and HUD: texts, bar fills, the owner's
// animator. Each call skips quietly when the piece is missing.
#include <string>

#include "platform/core/Names.h"

namespace rescate {

class Behaviour;
class GameObject;

class WeaponHud {
public:
    // Sets the text of the object's UI text; false when it has none.
    static bool SetText(GameObject& go, std::string text);
    // Shows a count, written in place: a shot or a throw builds no string.
    static void SetNumber(GameObject& go, int value);
    static void SetFill(GameObject& go, float amount);
    static void SetSprite(GameObject& go, const std::string& sprite);
    static void SetAnimatorBool(GameObject& go, Name param, bool value);
};

}  // namespace rescate

/*
 * Looks up one component on the given object at each call and writes a single value to it, keeping
 * no state between calls.
 */
#include "weapons/WeaponHud.h"

#include <charconv>

#include "platform/core/GameObject.h"

#include "platform/animation/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace rescate {

bool WeaponHud::SetText(GameObject& go, std::string text) {
    if (auto* t = go.GetComponent<ui::Text>()) {
        t->SetText(std::move(text));
        return true;
    }
    return false;
}

void WeaponHud::SetNumber(GameObject& go, int value) {
    if (auto* t = go.GetComponent<ui::Text>()) {
        // Twelve characters hold the longest 32-bit value, "-2147483648", which takes eleven. No
        // terminator is needed because assign takes the range up to end.
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        t->text.assign(digits, end);
    }
}

void WeaponHud::SetFill(GameObject& go, float amount) {
    if (auto* i = go.GetComponent<ui::Image>()) i->fillAmount = amount;
}

void WeaponHud::SetSprite(GameObject& go, const std::string& sprite) {
    if (auto* i = go.GetComponent<ui::Image>()) i->SetSprite(sprite);
}

void WeaponHud::SetAnimatorBool(GameObject& go, Name param, bool value) {
    if (auto* a = go.GetComponent<Animator>()) a->SetBool(param, value);
}

}  // namespace rescate

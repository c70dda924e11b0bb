#include "weapons/WeaponHud.h"

#include "platform/core/ClassInfo.h"
#include "platform/core/GameObject.h"

#if __has_include("platform/ui/Text.h")
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#define RESCATE_HAVE_UI 1
#endif
#if __has_include("platform/animation/Animator.h")
#include "platform/animation/Animator.h"
#define RESCATE_HAVE_ANIMATOR 1
#endif

namespace rescate {

bool WeaponHud::SetText(GameObject& go, std::string text) {
#ifdef RESCATE_HAVE_UI
    if (auto* t = go.GetComponent<ui::Text>()) {
        t->SetText(std::move(text));
        return true;
    }
#endif
    return false;
}

void WeaponHud::SetFill(GameObject& go, float amount) {
#ifdef RESCATE_HAVE_UI
    if (auto* i = go.GetComponent<ui::Image>()) i->fillAmount = amount;
#endif
}

void WeaponHud::SetSprite(GameObject& go, const std::string& sprite) {
#ifdef RESCATE_HAVE_UI
    if (auto* i = go.GetComponent<ui::Image>()) i->SetSprite(sprite);
#endif
}

void WeaponHud::SetAnimatorBool(GameObject& go, Name param, bool value) {
#ifdef RESCATE_HAVE_ANIMATOR
    if (auto* a = go.GetComponent<Animator>()) a->SetBool(param, value);
#endif
}

Behaviour* WeaponHud::AudioSourceOf(GameObject& go) {
    static const ClassInfo* audio = ClassInfo::Find("AudioSource");
    return audio ? go.GetComponent(*audio) : nullptr;
}

}  // namespace rescate

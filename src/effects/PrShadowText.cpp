#include "effects/PrShadowText.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(PrShadowText) {
    r.field("text", &PrShadowText::text).field("textComponent", &PrShadowText::textComponent);
}

void PrShadowText::Start() {
    if (!textComponent) textComponent = GetComponent<ui::Text>();
}

void PrShadowText::Update() {
    ui::Text* own = textComponent.get();
    if (!own) return;
    // A missing or destroyed text counts as hidden: its shadow must not linger on the HUD.
    GameObject* shown = text.get();
    own->SetEnabled(shown && shown->activeInHierarchy());
    const ui::Text* source = shown ? shown->GetComponent<ui::Text>() : nullptr;
    if (source && own->text != source->text) own->text = source->text;
}

}  // namespace rescate

#pragma once
// The drop shadow of a HUD text: shows the same string, and only while that text's object
// is shown.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace rescate {

class PrShadowText : public Behaviour {
    RESCATE_CLASS(PrShadowText, Behaviour)
public:
    Ref<GameObject> text;  // the object whose text this shadows
    Ref<ui::Text> textComponent;

    void Start() override;
    void Update() override;
};

}  // namespace rescate

/*
 * Copies each listed weapon's name, price and picture onto the button at the same position, once,
 * when the panel awakes.
 */
#include "frontend/InventarioPanel.h"

#include "platform/core/Reflect.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "weapons/PrWeapon.h"

namespace rescate {

RESCATE_REFLECT(InventarioPanel) {
    r.field("weaponList", &InventarioPanel::weaponList).field("botones", &InventarioPanel::botones);
}

void InventarioPanel::Awake() {
    if (!weaponList) return;
    // Stops at the shortest of the three limits: 6 buttons and 10 weapons fill 6, while 12 of both
    // fill 8.
    for (size_t k = 0; k < kButtons && k < botones.size() && k < weaponList->weapons.size(); ++k) {
        GameObject* button = botones[k].get();
        GameObject* tmpl = weaponList->weapons[k].get();
        const PrWeapon* w = tmpl ? tmpl->GetComponent<PrWeapon>() : nullptr;
        // A gap skips its position without shifting the rest, so button k still stands for weapon
        // k.
        if (!button || !w) continue;
        Transform& t = button->transform();
        if (Transform* c = t.Find("TextNombre"))
            if (auto* text = c->gameObject().GetComponent<ui::Text>()) text->SetText(w->WeaponName);
        if (Transform* c = t.Find("TextPrecio"))
            if (auto* text = c->gameObject().GetComponent<ui::Text>()) text->SetText(std::to_string(w->price));
        if (Transform* c = t.Find("ImageWeapon"))
            if (auto* img = c->gameObject().GetComponent<ui::Image>()) img->SetSprite(w->WeaponPicture);
    }
}

}  // namespace rescate

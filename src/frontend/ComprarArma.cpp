/*
 * Carries out a confirmed purchase for whichever kind of shop entry EntryTag names. comprarArma
 * walks the tagged objects, picks the entry left pendiente by its own press, compares its precio
 * with the saved money, and saves the new balance together with the ownership. The entry is told
 * that it is bought only after that save. The panel then closes through cerrar, unless a purchase
 * was refused, so that the reason in aviso stays readable.
 */
#include "frontend/ComprarArma.h"

#include "frontend/EquipaArma.h"
#include "frontend/PrPlayerSelection.h"
#include "frontend/SavedProgress.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "weapons/PrWeapon.h"

namespace rescate {

RESCATE_REFLECT(ComprarArma) {
    r.field("money", &ComprarArma::money)
        .field("aviso", &ComprarArma::aviso)
        .field("panel", &ComprarArma::panel)
        .message<&ComprarArma::comprarArma>("comprarArma")
        .message<&ComprarArma::cerrar>("cerrar");
}

void ComprarArma::comprarArma() {
    SavedProgress saved(world());
    std::vector<GameObject*> entries;
    world().FindGameObjectsWithTag(EntryTag(), entries);
    bool refused = false;
    for (GameObject* go : entries)
        for (Behaviour* b : go->behaviours()) {
            auto* e = dynamic_cast<EquipaArma*>(b);
            // Only the entry that opened the panel, and never one the player already owns.
            if (!e || !e->pendiente || !e->seleccionada || e->comprada) continue;
            // Read anew for each entry, so the balance reflects anything bought earlier in this
            // loop. A price equal to the balance is accepted: 300 out of 300 leaves 0.
            int cash = saved.Get(keys::kMoney);
            if (e->precio > cash) {
                PrWeapon* w = e->Record();
                std::string line = "Not enough money: the " + (w ? w->WeaponName : std::string("weapon")) + " costs " +
                                   std::to_string(e->precio) + ", you have " + std::to_string(cash);
                Log::Info(line);
                if (ui::Text* t = aviso.get()) t->SetText(line);
                refused = true;
                continue;
            }
            // The money and the weapon are one purchase: a crash between them must not keep one alone.
            const std::string bought = keys::BoughtWeapon(e->weaponIndex);
            if (!saved.Together([&] { return saved.Set(keys::kMoney, cash - e->precio) && saved.Set(bought.c_str(), 1); })) {
                const std::string line = "The purchase could not be saved; nothing was bought";
                Log::Error(line);
                if (ui::Text* t = aviso.get()) t->SetText(line);
                refused = true;
                continue;
            }
            // MarkBought changes the entry, its weapon record and the display but saves nothing,
            // so it has to wait until the save has succeeded.
            e->MarkBought();
            e->pendiente = false;
            Log::Info("Bought weapon " + std::to_string(e->weaponIndex) + " for " + std::to_string(e->precio));
        }
    if (ui::Text* t = money.get()) t->SetText(std::to_string(saved.Get(keys::kMoney)));
    if (auto* sel = world().FindObjectOfType<PrPlayerSelection>()) sel->RefreshMoney();
    // When no entry matches, nothing counts as refused either, and the panel closes.
    if (!refused) cerrar();
}

void ComprarArma::cerrar() {
    if (ui::Text* t = aviso.get()) t->SetText("");
    if (GameObject* p = panel.get()) p->SetActive(false);
}

}  // namespace rescate

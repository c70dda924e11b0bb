/*
 * Runs one shop entry from display to purchase or equipping. OnEnable brings the entry in line
 * with the current loadout, the weapon record and the saved purchases. A first press in selecciona
 * selects the entry and shows the weapon's figures; a further press opens the purchase panel, or
 * calls Equip if the weapon is owned. Entries that share an EntryTag act as a group: opening a
 * panel clears pendiente across it, and equipping clears the selection across it. Ownership is
 * held both in the entry and in the PrWeapon record, and the methods here copy it between the two.
 */
#include "frontend/EquipaArma.h"

#include "character/PrTopDownCharInventory.h"
#include "frontend/PrPlayerSelection.h"
#include "frontend/SavedProgress.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "weapons/PrWeapon.h"

namespace rescate {

RESCATE_REFLECT(EquipaArma) {
    using C = EquipaArma;
    r.field("weaponList", &C::weaponList)
        .field("playerList", &C::playerList)
        .field("seleccionado", &C::seleccionado)
        .field("weaponIndex", &C::weaponIndex)
        .field("comprada", &C::comprada)
        .field("seleccionada", &C::seleccionada)
        .field("pendiente", &C::pendiente)
        .field("panelCompraArma", &C::panelCompraArma)
        .field("monedas", &C::monedas)
        .field("botonArmaPrimaria", &C::botonArmaPrimaria)
        .field("yaEquipado", &C::yaEquipado)
        .field("precio", &C::precio)
        .field("bulletsPerShot", &C::bulletsPerShot)
        .field("bulletsDamage", &C::bulletsDamage)
        .field("bullets", &C::bullets)
        .field("Clips", &C::Clips)
        .field("reloadTime", &C::reloadTime)
        .message<&C::selecciona>("selecciona");
}

namespace {
const Color kIdle{0.2f, 0.24f, 0.3f, 1};
const Color kPressed{0.32f, 0.4f, 0.52f, 1};
void SetText(const Ref<ui::Text>& t, std::string s) {
    if (ui::Text* p = t.get()) p->SetText(std::move(s));
}
// Trims the six decimals that std::to_string writes: 1.5 goes from "1.500000" to "1.5", and 2 goes
// from "2.000000" through "2." to "2".
std::string Decimal(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
}  // namespace

// Gives nullptr for a missing list, an index outside it, an empty slot or an object without a
// PrWeapon, so callers must test the result. The sign is checked before the cast, which would turn
// -1 into a huge index.
PrWeapon* EquipaArma::Record() const {
    if (!weaponList || weaponIndex < 0 || static_cast<size_t>(weaponIndex) >= weaponList->weapons.size()) return nullptr;
    GameObject* t = weaponList->weapons[static_cast<size_t>(weaponIndex)].get();
    return t ? t->GetComponent<PrWeapon>() : nullptr;
}

void EquipaArma::HideChildren(std::string_view name) {
    for (Transform* c : gameObject().transform().children())
        if (c->gameObject().name() == name) c->gameObject().SetActive(false);
}

// Can be repeated without harm to the state, since it only sets flags and hides the price display;
// OnEnable calls it on each opening for an owned weapon. Writing the saved purchase is left to the
// caller.
void EquipaArma::MarkBought() {
    comprada = true;
    if (PrWeapon* w = Record()) w->comprada = true;
    if (GameObject* m = monedas.get()) m->SetActive(false);
    HideChildren("TextPrecio");
    HideChildren("MOneditas");
}

void EquipaArma::OnEnable() {
    const PrPlayerSelection* sel = seleccionado.get();
    // With no selection object, -1 matches no valid weapon index, so the entry starts unselected.
    int equipped = sel ? (LoadoutSlot() == 0 ? sel->primaryAmrEquiped : sel->secondaryAmrEquiped) : -1;
    seleccionada = equipped == weaponIndex;
    pendiente = false;
    if (GameObject* y = yaEquipado.get()) y->SetActive(seleccionada);
    PrWeapon* w = Record();
    if (!w) return;
    precio = w->price;
    // Bought in an earlier launch, or free: the player owns it.
    if (SavedProgress(world()).Get(keys::BoughtWeapon(weaponIndex).c_str()) != 0 || w->price <= 0) w->comprada = true;
    comprada = w->comprada;
    if (comprada) MarkBought();
}

// Ownership decides what a press on a selected entry does, while a press on an unselected one only
// selects it and shows its figures. An entry that OnEnable found equipped is already selected, so
// its first press goes straight to the second stage.
void EquipaArma::selecciona() {
    PrWeapon* w = Record();
    if (!w) return;
    if (comprada) w->comprada = true;
    if (seleccionada) {
        if (!comprada) {
            // Only this entry is bought by the panel's "yes".
            std::vector<GameObject*> same;
            world().FindGameObjectsWithTag(EntryTag(), same);
            // Several entries can be selected at once, because selecting one does not deselect the
            // others. Clearing pendiente on the whole group first leaves this entry as the only
            // one the panel can buy.
            for (GameObject* go : same)
                for (Behaviour* b : go->behaviours())
                    if (auto* e = dynamic_cast<EquipaArma*>(b)) e->pendiente = false;
            pendiente = true;
            if (GameObject* p = panelCompraArma.get()) {
                p->SetActive(true);
                if (Transform* q = p->transform().Find("Question"))
                    if (auto* t = q->gameObject().GetComponent<ui::Text>())
                        t->SetText("Buy the " + w->WeaponName + " for " + std::to_string(w->price) + "?");
            }
            return;
        }
        Equip();
        return;
    }
    seleccionada = true;
    Highlight();
    precio = w->price;
    SetText(bulletsPerShot, std::to_string(w->BulletsPerShoot));
    SetText(bulletsDamage, std::to_string(w->BulletDamage));
    SetText(bullets, std::to_string(w->Bullets));
    SetText(Clips, std::to_string(w->Clips));
    SetText(reloadTime, Decimal(w->ReloadTime));
    comprada = w->comprada;
}

// Only a look: the last weapon pressed stands out, whatever the entries' selection.
void EquipaArma::Highlight() {
    std::vector<GameObject*> same;
    world().FindGameObjectsWithTag(EntryTag(), same);
    for (GameObject* go : same)
        if (auto* img = go->GetComponent<ui::Image>()) img->color = go == &gameObject() ? kPressed : kIdle;
}

void EquipaArma::Equip() {
    PrWeapon* w = Record();
    PrPlayerSelection* sel = seleccionado.get();
    // All the lookups come before the first write, so a missing piece leaves the loadout and the
    // selection as they were.
    if (!w || !sel || !playerList) return;
    if (sel->jugador < 0 || static_cast<size_t>(sel->jugador) >= playerList->availableCharacters.size()) return;
    GameObject* character = playerList->availableCharacters[static_cast<size_t>(sel->jugador)].get();
    auto* inv = character ? character->GetComponentInChildren<PrTopDownCharInventory>(true) : nullptr;
    if (!inv) return;
    auto slot = static_cast<size_t>(LoadoutSlot());
    // Grows the list just enough: slot 1 on an empty list makes it two long, with slot 0 left as
    // an empty reference.
    if (inv->InitialWeapons.size() <= slot) inv->InitialWeapons.resize(slot + 1);
    inv->InitialWeapons[slot] = Ref<PrWeapon>(w);
    (slot == 0 ? sel->primaryAmrEquiped : sel->secondaryAmrEquiped) = weaponIndex;
    if (ui::Image* img = botonArmaPrimaria.get()) img->SetSprite(w->WeaponPicture);
    std::vector<GameObject*> same;
    world().FindGameObjectsWithTag(EntryTag(), same);
    for (GameObject* go : same)
        for (Behaviour* b : go->behaviours())
            if (auto* e = dynamic_cast<EquipaArma*>(b)) {
                // The loop also clears this entry if it carries the tag, so its own selection and
                // equipped mark must be set again afterwards.
                e->seleccionada = false;
                e->HideChildren("PanelEquipado");
            }
    seleccionada = true;
    if (GameObject* y = yaEquipado.get()) y->SetActive(true);
}

}  // namespace rescate

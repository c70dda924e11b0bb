#pragma once
// A weapon entry of the shop, one per shop button: selected by a first press, then bought
// through its purchase panel or, once bought, equipped as a starting weapon of the shown
// character. The primary and secondary entries differ only in their tag and loadout slot.
#include "platform/core/Behaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "records/PrPlayerSettings.h"
#include "records/PrWeaponList.h"

namespace rescate {

class PrPlayerSelection;
class PrWeapon;

class EquipaArma : public Behaviour {
    RESCATE_CLASS(EquipaArma, Behaviour)
public:
    Ref<PrWeaponList> weaponList;
    Ref<PrPlayerSettings> playerList;
    Ref<PrPlayerSelection> seleccionado;
    int weaponIndex = 0;
    bool comprada = false;
    bool seleccionada = false;
    // The entry whose purchase panel is open: the one a "yes" buys.
    bool pendiente = false;
    Ref<GameObject> panelCompraArma;
    Ref<GameObject> monedas;
    Ref<ui::Image> botonArmaPrimaria;
    Ref<GameObject> yaEquipado;
    int precio = 0;
    Ref<ui::Text> bulletsPerShot, bulletsDamage, bullets, Clips, reloadTime;

    // The set-up runs each time the shop panel opens, so it follows the character shown.
    void OnEnable() override;
    void selecciona();

    // 0 for the first starting weapon, 1 for the second.
    virtual int LoadoutSlot() const = 0;
    virtual Name EntryTag() const = 0;

    PrWeapon* Record() const;
    void MarkBought();
    void HideChildren(std::string_view name);

private:
    void Equip();
    void Highlight();
};

}  // namespace rescate

// The carried-over record, and the character's side of it: the controller makes, saves and
// loads it; the inventory reads it when it starts and restores each weapon's ammunition.
#include "character/PrPlayerInfo.h"

#include "character/PrTopDownCharController.h"
#include "character/PrTopDownCharInventory.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "records/PrWeaponList.h"
#include "weapons/PrWeapon.h"

namespace rescate {

Ref<PrPlayerInfo> PrPlayerInfo::player1;

RESCATE_REFLECT(PrPlayerInfo) {
    using C = PrPlayerInfo;
    r.field("playerNumber", &C::playerNumber)
        .field("usingJoystick", &C::usingJoystick)
        .field("lastPlayerPosition", &C::lastPlayerPosition)
        .field("playerName", &C::playerName)
        .field("lives", &C::lives)
        .field("health", &C::health)
        .field("actualHealth", &C::actualHealth)
        .field("maxWeaponCount", &C::maxWeaponCount)
        .field("weapons", &C::weapons)
        .field("weaponsAmmo", &C::weaponsAmmo)
        .field("weaponsClips", &C::weaponsClips)
        .field("grenadeType", &C::grenadeType)
        .field("grenades", &C::grenades)
        .field("loadPrevSettings", &C::loadPrevSettings)
        .field("lastObjectiveActive", &C::lastObjectiveActive);
}

void PrPlayerInfo::Update() {
    // Back on the main menu the run is over: the next mission starts afresh.
    if (world().scenes().activeSceneName() == kMainMenu) {
        if (player1.get() == this) player1 = nullptr;
        world().Destroy(&gameObject());
    }
}

void PrPlayerInfo::Clear() {
    if (PrPlayerInfo* p = player1.get()) p->world().Destroy(&p->gameObject());
    player1 = nullptr;
}

namespace {

// Health, slots and grenades of the character into the record. An empty slot keeps -1, so
// that it stays empty instead of coming back as weapon number 0.
void FillFrom(PrPlayerInfo& info, const PrTopDownCharController& c, const PrTopDownCharInventory& inv, bool log) {
    info.playerNumber = c.playerNmb;
    info.usingJoystick = c.JoystickEnabled;
    info.playerName = inv.gameObject().name();
    info.health = inv.vitals.maxHealth;
    info.actualHealth = inv.vitals.health;
    const int limit = std::max(inv.playerWeaponLimit, 0);
    info.maxWeaponCount = limit;
    info.weapons.assign(static_cast<size_t>(limit), -1);
    info.weaponsAmmo.assign(static_cast<size_t>(limit), 0);
    info.weaponsClips.assign(static_cast<size_t>(limit), 0);
    // The grenades too, or a restart before the first saved level would come back with none.
    info.grenades = inv.grenadesCount;
    for (int i = 0; i < limit; ++i) {
        const size_t s = static_cast<size_t>(i);
        GameObject* go = s < inv.Weapon.size() ? inv.Weapon[s].get() : nullptr;
        PrWeapon* w = go ? go->GetComponent<PrWeapon>() : nullptr;
        if (log) {
            Log::Info("i:" + std::to_string(i) + "de:" + std::to_string(limit));
            Log::Info("Weapon " + std::to_string(i) + " is " + (go ? go->name() : std::string("none")) +
                      " And the Name is " + (w ? w->WeaponName : std::string()) + " And the bullets are " +
                      std::to_string(w ? w->ActualBullets : 0));
        }
        if (!w) continue;
        info.weapons[s] = s < inv.actualWeaponTypes.size() ? inv.actualWeaponTypes[s] : -1;
        info.weaponsAmmo[s] = w->ActualBullets;
        info.weaponsClips[s] = w->ActualClips;
    }
}

}  // namespace

void PrTopDownCharController::CreatePlayerInfo() {
    const PrTopDownCharInventory* inv = GetComponent<PrTopDownCharInventory>();
    if (!inv) return;
    Log::Info("player Info NOT found - Saving Info");
    GameObject* go = world().CreateObject(PrPlayerInfo::ObjectName(playerNmb));
    world().DontDestroyOnLoad(go);
    auto* info = go->AddComponent<PrPlayerInfo>();
    FillFrom(*info, *this, *inv, true);
    // Until an objective ends, a restart puts the player back where this level began.
    info->lastPlayerPosition = transform().position();
    if (playerNmb == 1) PrPlayerInfo::player1 = info;
}

void PrTopDownCharController::SavePlayerInfo() {
    PrPlayerInfo* info = PrPlayerInfo::player1.get();
    const PrTopDownCharInventory* inv = GetComponent<PrTopDownCharInventory>();
    if (!info || !inv) return;
    Log::Info("Saving Player Info");
    FillFrom(*info, *this, *inv, false);
}

void PrTopDownCharController::LoadPlayerInfo() {
    PrPlayerInfo* info = PrPlayerInfo::player1.get();
    PrTopDownCharInventory* inv = GetComponent<PrTopDownCharInventory>();
    if (!info || !inv) return;
    Log::Info("player Info found - Loading Info");
    JoystickEnabled = info->usingJoystick;
    inv->vitals.maxHealth = info->health;
    inv->vitals.health = info->actualHealth;
    if (inv->InitialWeapons.size() < info->weapons.size()) inv->InitialWeapons.resize(info->weapons.size());
    const std::vector<Ref<GameObject>>* list = nullptr;
    if (PrWeaponList* l = inv->WeaponListObject.get()) list = &l->weapons;
    for (size_t i = 0; i < info->weapons.size(); ++i) {
        const int n = info->weapons[i];
        // A number the list does not hold (an empty slot, or a list that changed) gives no weapon.
        GameObject* tmpl = list && n >= 0 && static_cast<size_t>(n) < list->size() ? (*list)[static_cast<size_t>(n)].get() : nullptr;
        inv->InitialWeapons[i] = tmpl ? tmpl->GetComponent<PrWeapon>() : nullptr;
    }
    inv->grenadesCount = info->grenades;
}

void PrTopDownCharInventory::LoadBulletsAndClipsState(int weapon) {
    if (!world().Find(PrPlayerInfo::ObjectName(playerNumber()))) return;
    const PrPlayerInfo* info = PrPlayerInfo::player1.get();
    if (!info || weapon < 0 || static_cast<size_t>(weapon) >= Weapon.size()) return;
    const size_t s = static_cast<size_t>(weapon);
    GameObject* go = Weapon[s].get();
    PrWeapon* w = go ? go->GetComponent<PrWeapon>() : nullptr;
    if (!w || s >= info->weaponsAmmo.size() || s >= info->weaponsClips.size()) return;
    w->ActualBullets = info->weaponsAmmo[s];
    w->ActualClips = info->weaponsClips[s];
    w->UpdateWeaponGUI();
}

bool PrTopDownCharInventory::LoadCarriedOver() {
    PrTopDownCharController* c = charController.get();
    if (!c || !world().Find(PrPlayerInfo::ObjectName(playerNumber()))) return false;
    const PrPlayerSettings* s = c->playerSettings.get();
    if (s && s->TypeSelected == MenuGameMode::SinglePlayer) {
        Log::Info("Player Info already Found");
        c->LoadPlayerInfo();
        SetHealth(vitals.health);
    }
    return true;
}

void PrTopDownCharInventory::CreateCarriedOver() {
    PrTopDownCharController* c = charController.get();
    if (!c || c->playerNmb != 1 || PrPlayerInfo::player1) return;
    const PrPlayerSettings* s = c->playerSettings.get();
    if (!s || s->TypeSelected != MenuGameMode::SinglePlayer) return;
    // Only a character a game controller spawned plays a level; one on a pedestal does not.
    const ClassInfo* setup = ClassInfo::Find("PrGameSetup");
    const Transform* parent = transform().parent();
    if (!setup || !parent || !parent->gameObject().GetComponent(*setup)) return;
    c->CreatePlayerInfo();
}

}  // namespace rescate

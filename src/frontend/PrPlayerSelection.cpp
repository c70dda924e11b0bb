/*
 * Turns the input of up to four slots into chosen character templates in the settings record, then
 * loads a level once every joined slot has confirmed. Awake sizes the per-slot vectors that later
 * methods index directly, so it must run first. Update handles joining, stepping, confirming and
 * the start check in that order, unless a shop panel is open. playerCount and playerReadyCount
 * decide the start; Join, Confirm and Cancel keep them in step with the per-slot flags. Stepping
 * replaces the display body on the pedestal, and slot 0 also feeds the weapon pictures, the lock
 * and the character number the shop works with.
 */
#include "frontend/PrPlayerSelection.h"

#include <charconv>

#include "character/PrTopDownCharController.h"
#include "character/PrTopDownCharInventory.h"
#include "frontend/SavedProgress.h"
#include "frontend/SceneFlow.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "weapons/PrWeapon.h"

namespace rescate {

RESCATE_REFLECT(PrPlayerSelection) {
    using C = PrPlayerSelection;
    r.field("playersSettings", &C::playersSettings)
        .field("weaponList", &C::weaponList)
        .field("levelSettings", &C::levelSettings)
        .field("playerSelectPos", &C::playerSelectPos)
        .field("playerTexts", &C::playerTexts)
        .field("allPlayerPrefabs", &C::allPlayerPrefabs)
        .field("actualPlayerPrefabs", &C::actualPlayerPrefabs)
        .field("playerCount", &C::playerCount)
        .field("playerReadyCount", &C::playerReadyCount)
        .field("autoStartPlayer1", &C::autoStartPlayer1)
        .field("actualPlayerSelected", &C::actualPlayerSelected)
        .field("playersInGame", &C::playersInGame)
        .field("characterSelected", &C::characterSelected)
        .field("PrimaryWeapon", &C::PrimaryWeapon)
        .field("SecondaryWeapon", &C::SecondaryWeapon)
        .field("defaultSprite", &C::defaultSprite)
        .field("playerCtrlMap", &C::playerCtrlMap)
        .field("m_isAxisInUse", &C::m_isAxisInUse)
        .field("m_isAxisInUse2", &C::m_isAxisInUse2)
        .field("m_isAxisInUse3", &C::m_isAxisInUse3)
        .field("m_isAxisInUse4", &C::m_isAxisInUse4)
        .field("Telon", &C::Telon)
        .field("StartBTN", &C::StartBTN)
        .field("experiencia", &C::experiencia)
        .field("jugador", &C::jugador)
        .field("primaryAmrEquiped", &C::primaryAmrEquiped)
        .field("secondaryAmrEquiped", &C::secondaryAmrEquiped)
        .field("money1", &C::money1)
        .field("money2", &C::money2)
        .field("panelArma1", &C::panelArma1)
        .field("panelArma2", &C::panelArma2)
        .field("notice", &C::notice)
        .field("navegacion", &C::navegacion)
        .message<&C::nextCharacter>("nextCharacter")
        .message<&C::prevCharacter>("prevCharacter")
        .message<&C::seleccionar>("seleccionar")
        .message<&C::cargaMainMenu>("cargaMainMenu")
        .message<&C::RefreshMoney>("RefreshMoney")
        .message<&C::abrirTienda>("abrirTienda")
        .message<&C::cerrarTienda>("cerrarTienda");
}

namespace {

// Shortest text that reads back as the same float, so 5 prints as "5" and 4.5 as "4.5", where
// std::to_string would give "5.000000". The shortest form of a float fits well within 32
// characters.
std::string Decimal(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Depth-first search below t; t itself is not tested. A child's whole subtree is searched before
// its next sibling, so with duplicate names the first one in that order wins.
Transform* FindDeep(Transform& t, std::string_view name) {
    for (Transform* c : t.children()) {
        if (c->gameObject().name() == name) return c;
        if (Transform* f = FindDeep(*c, name)) return f;
    }
    return nullptr;
}

PrTopDownCharInventory* InventoryOf(const GameObject* character) {
    return character ? character->GetComponentInChildren<PrTopDownCharInventory>(true) : nullptr;
}

// Null when there is no inventory, when the slot lies past the end of the list or when the entry
// is empty, so callers need a single test.
PrWeapon* StartingWeapon(const PrTopDownCharInventory* inv, size_t slot) {
    return inv && slot < inv->InitialWeapons.size() ? inv->InitialWeapons[slot].get() : nullptr;
}

}  // namespace

// Reads the template, not the body on the pedestal, which is copied from "Root" alone. A template
// without an inventory gives just its object name; one without a controller shows speed 0.
std::string PrPlayerSelection::StatisticsText(const GameObject& character) {
    const PrTopDownCharInventory* inv = InventoryOf(&character);
    const PrTopDownCharController* ctrl = character.GetComponentInChildren<PrTopDownCharController>(true);
    if (!inv) return character.name() + "\n";
    std::string t;
    t += inv->characterName + "\n";
    t += "-----------------\n";
    t += "Health: " + std::to_string(inv->vitals.maxHealth) + "\n";
    t += "Speed: " + (ctrl ? Decimal(ctrl->PlayerRunSpeed) : std::string("0")) + "\n";
    t += "Stamina: " + Decimal(inv->Stamina) + "\n";
    t += "Spamina Recover: " + Decimal(inv->StaminaRecoverLimit) + "\n";
    t += "\n";
    t += "EXP: " + std::to_string(inv->price) + "\n";
    return t;
}

// Slot 0 uses the bare name and the others append their player number, so slot 2 reads the base
// name followed by "3". A control map too short for the index falls back to the default map, which
// must itself hold that index.
std::string PrPlayerSelection::InputName(size_t index, int slot) const {
    static const std::vector<std::string> defaults = PrPlayerSettings::DefaultCtrlMap();
    const std::string& base = index < playerCtrlMap.size() ? playerCtrlMap[index] : defaults[index];
    return slot == 0 ? base : base + std::to_string(slot + 1);
}

Color PrPlayerSelection::TextColor(bool selected) const {
    // Stands in for a missing record, so the texts still get the record's default colours.
    PrPlayerSettings defaults;
    const PrPlayerSettings& s = playersSettings ? *playersSettings : defaults;
    return selected ? s.SelectedTextColor : s.UnselectedTextColor;
}

ui::Text* PrPlayerSelection::PedestalText(int slot) const {
    // A negative slot or a short list gives null, which the callers take as no text to write.
    return slot >= 0 && static_cast<size_t>(slot) < playerTexts.size() ? playerTexts[static_cast<size_t>(slot)].get() : nullptr;
}

// Returns a reference so that GetChangePlayer can set and clear the latch of a slot in place. Slot
// 0 falls to the default case.
bool& PrPlayerSelection::AxisInUse(int slot) {
    switch (slot) {
        case 1: return m_isAxisInUse2;
        case 2: return m_isAxisInUse3;
        case 3: return m_isAxisInUse4;
        default: return m_isAxisInUse;
    }
}

bool PrPlayerSelection::Unlocked(int character) const {
    // The threshold grows with the character's position in the list: 1500 experience opens
    // characters 0 and 1, while character 2 needs 2000.
    return SavedProgress(world()).Get(keys::kExperience) >= character * kExperiencePerCharacter;
}

int PrPlayerSelection::WeaponNumber(const GameObject* weaponTemplate) const {
    // 0 is also the number of the first weapon, so a caller cannot tell a template that was not
    // found from that weapon.
    int found = 0;
    if (!weaponTemplate || !weaponList) return found;
    for (size_t u = 0; u < weaponList->weapons.size(); ++u)
        if (const GameObject* w = weaponList->weapons[u].get(); w && w->name() == weaponTemplate->name()) found = static_cast<int>(u);
    return found;
}

void PrPlayerSelection::Say(const std::string& line) {
    Log::Info(line);
    if (ui::Text* t = notice.get()) t->SetText(line);
}

void PrPlayerSelection::RefreshMoney() {
    SavedProgress p(world());
    // Both shop panels show the same purse, so they are written together.
    for (ui::Text* t : {money1.get(), money2.get()})
        if (t) t->SetText(std::to_string(p.Get(keys::kMoney)));
    if (ui::Text* t = experiencia.get()) t->SetText("EXP " + std::to_string(p.Get(keys::kExperience)));
}

void PrPlayerSelection::Awake() {
    SavedProgress p(world());
    // The mask choice starts over at each visit, while experience is only created when missing and
    // keeps what was earned.
    p.Set(keys::kMaskChosen, 0);
    p.SetIfAbsent(keys::kExperience);
    RefreshMoney();
    for (GameObject* panel : {panelArma1.get(), panelArma2.get()})
        if (panel) panel->SetActive(false);
    if (levelSettings) levelSettings->actualLevel = 0;
    actualPlayerPrefabs.assign(kSlots, {});
    // With a settings record its characters and control map replace the ones set on this object,
    // and the choices of an earlier visit are wiped. Without one, the object's own lists stay in
    // use.
    if (PrPlayerSettings* s = playersSettings.get()) {
        s->finalPlayerCount = 0;
        allPlayerPrefabs = s->availableCharacters;
        playerCtrlMap = s->playerCtrlMap;
        s->playersInGame.assign(kSlots, false);
        s->selectedCharacters.assign(kSlots, {});
    }
    // These must have kSlots entries before Join below, which writes playersInGame by slot.
    actualPlayerSelected.assign(kSlots, 0);
    playersInGame.assign(kSlots, false);
    characterSelected.assign(kSlots, false);
    for (int k = 0; k < kSlots; ++k)
        if (ui::Text* t = PedestalText(k)) t->SetText("Player " + std::to_string(k + 1) + "\npress Start to join");
    // Comes after the loop above because Join puts the statistics over the "press Start" text of
    // slot 0.
    if (autoStartPlayer1 && !playersInGame[0]) Join(0);
    ShowLock();
}

// Does not test whether the slot is already in: each caller checks playersInGame first, as a
// second call would raise playerCount again and the ready count could no longer match it. With no
// characters to show, nobody joins.
void PrPlayerSelection::Join(int slot) {
    if (allPlayerPrefabs.empty()) return;
    SpawnPrefab(slot, 0);
    playersInGame[static_cast<size_t>(slot)] = true;
    if (playersSettings && static_cast<size_t>(slot) < playersSettings->playersInGame.size())
        playersSettings->playersInGame[static_cast<size_t>(slot)] = true;
    ++playerCount;
}

void PrPlayerSelection::Update() {
    bool shopOpen = false;
    for (GameObject* p : {panelArma1.get(), panelArma2.get()}) shopOpen = shopOpen || (p && p->activeSelf());
    // Escape or player 1's B: the shop when it is open, else the screen.
    bool escape = Input::Of(world()).TakeMenuBack(1);
    // While the shop is open its buttons have the player's attention; back closes it.
    if (shopOpen) {
        // The back press was already taken above, so it closes the shop without also leaving the
        // screen. Slots cannot join, step or confirm in a frame that began with the shop open.
        if (escape) cerrarTienda();
        return;
    }
    GetPlayerStart();
    GetChangePlayer();
    GetPlayerSelected();
    // Runs after the confirmations, so the last player's press can start the level in the same
    // frame.
    GetAllPlayersState();
    if (escape) cargaMainMenu();
}

void PrPlayerSelection::GetPlayerStart() {
    Input& in = Input::Of(world());
    for (int k = 0; k < kSlots; ++k)
        if (!playersInGame[static_cast<size_t>(k)] && in.GetButtonDown(Name("Player" + std::to_string(k + 1) + "Start"))) Join(k);
    // Written every frame, so a join made through the on-screen buttons is also counted before
    // GetAllPlayersState can load the level.
    if (playersSettings) playersSettings->finalPlayerCount = playerCount;
}

void PrPlayerSelection::GetChangePlayer() {
    Input& in = Input::Of(world());
    for (int k = 0; k < kSlots; ++k) {
        // A confirmed slot ignores its axis until Cancel releases it.
        if (!playersInGame[static_cast<size_t>(k)] || characterSelected[static_cast<size_t>(k)]) continue;
        float h = in.GetAxisRaw(Name(InputName(0, k)));
        bool& inUse = AxisInUse(k);
        // The latch makes a held axis count once: readings of 0, 1, 1, 0, 1 give two steps.
        // Swinging from 1 to -1 without a 0 in between gives no second step.
        if (h != 0 && !inUse) {
            ChangeActualSelectedPlayer(k, h > 0 ? 1 : 0);
            inUse = true;
        } else if (h == 0) {
            inUse = false;
        }
    }
}

void PrPlayerSelection::GetPlayerSelected() {
    Input& in = Input::Of(world());
    for (int k = 0; k < kSlots; ++k) {
        if (!playersInGame[static_cast<size_t>(k)]) continue;
        // Entry 11 of the control map confirms and entry 13 takes it back. The focus test concerns
        // slot 0 alone, since the other players do not drive the bottom bar.
        if (in.GetButtonDown(Name(InputName(11, k))) && !(k == 0 && FocusElsewhere())) Confirm(k);
        if (in.GetButtonDown(Name(InputName(13, k)))) Cancel(k);
    }
}

bool PrPlayerSelection::FocusElsewhere() const {
    const ui::UiNavigator* nav = navegacion.get();
    const ui::Selectable* f = nav ? nav->focused() : nullptr;
    const GameObject* play = StartBTN.get();
    // With no navigator, no focus, or focus on something that cannot be navigated to, the press
    // counts as a choice.
    return f && f->Navigable() && &f->gameObject() != play;
}

void PrPlayerSelection::Confirm(int slot) {
    auto k = static_cast<size_t>(slot);
    // A second press would count one player twice and start without the others.
    if (!playersInGame[k] || characterSelected[k]) return;
    int c = actualPlayerSelected[k];
    // Checked here as well as in ShowLock, because the curtain only covers player 1's character.
    // With 2500 experience, character 3 is refused with "needs 3000".
    if (!Unlocked(c)) {
        Say("This character needs " + std::to_string(c * kExperiencePerCharacter) + " experience");
        return;
    }
    characterSelected[k] = true;
    if (ui::Text* t = PedestalText(slot)) t->color = TextColor(true);
    if (playersSettings && k < playersSettings->selectedCharacters.size() && static_cast<size_t>(c) < allPlayerPrefabs.size())
        playersSettings->selectedCharacters[k] = allPlayerPrefabs[static_cast<size_t>(c)];
    // Raised even when there is no settings record to write the choice to, so the start check
    // works the same without one.
    ++playerReadyCount;
}

void PrPlayerSelection::Cancel(int slot) {
    auto k = static_cast<size_t>(slot);
    // Keeps playerReadyCount from going below the number of confirmed slots, and lets LoadLevel
    // call this for all slots without looking.
    if (!characterSelected[k]) return;  // nothing to take back
    characterSelected[k] = false;
    if (ui::Text* t = PedestalText(slot)) t->color = TextColor(false);
    --playerReadyCount;
}

void PrPlayerSelection::seleccionar() {
    // The on-screen button also works for a player 1 who has not pressed start: it joins and
    // confirms character 0 in one go.
    if (!playersInGame[0]) Join(0);
    Confirm(0);
}

// Setting both panels from one number keeps at most one open. Any number other than 1 or 2 closes
// both, which is how cerrarTienda uses it.
void PrPlayerSelection::abrirTienda(int panel) {
    if (GameObject* p = panelArma1.get()) p->SetActive(panel == 1);
    if (GameObject* p = panelArma2.get()) p->SetActive(panel == 2);
}

void PrPlayerSelection::cerrarTienda() { abrirTienda(0); }

void PrPlayerSelection::cargaMainMenu() { sceneflow::Load(world(), sceneflow::kMainMenu); }

void PrPlayerSelection::GetAllPlayersState() {
    // Without the test for a positive count, 0 joined and 0 ready would match and start a level
    // with nobody in it. loading_ stops a second load in the frames before the scene changes.
    if (loading_ || playerCount <= 0 || playerCount != playerReadyCount || !levelSettings) return;
    LoadLevel();
}

void PrPlayerSelection::LoadLevel() {
    PrLevelSettings& levels = *levelSettings;
    using Mode = PrPlayerSettings::GameMode;
    Mode mode = playersSettings ? playersSettings->TypeSelected : Mode::SinglePlayer;
    // Gives 0 when the choice is not random or there is nothing to choose between. An empty list
    // therefore also gives 0, and the bounds check further down turns that into an empty scene
    // name.
    auto pick = [&](size_t count) { return levels.selectRandomLevel && count > 1 ? world().random().Range(0, static_cast<int>(count)) : 0; };
    std::string scene;
    if (mode == Mode::SinglePlayer) {
        // Single-player scenes are named by number, so mission 3 loads "Mision3". For a random
        // pick only the length of the list matters here, not its entries.
        int index = levels.selectRandomLevel ? pick(levels.availableSinglePlayerLevels.size()) : SavedProgress(world()).MissionToPlay();
        levels.actualLevel = index;
        scene = "Mision" + std::to_string(index);
    } else {
        // Cooperative is the starting value, and a mode without a line of its own below uses that
        // list too.
        const std::vector<std::string>* list = &levels.availableCoopLevels;
        if (mode == Mode::DeathMatch) list = &levels.availableMultiplayerLevels;
        if (mode == Mode::Survival) list = &levels.availableSurvivalLevels;
        if (mode == Mode::TowerDefense) list = &levels.availableTowerDefenseLevels;
        int index = pick(list->size());
        levels.actualLevel = index;
        if (static_cast<size_t>(index) < list->size()) scene = (*list)[static_cast<size_t>(index)];
    }
    // Stays true after a successful load, which keeps GetAllPlayersState from asking again.
    loading_ = !scene.empty() && sceneflow::Load(world(), scene);
    if (loading_) return;
    // Nothing to load: say so once and let the players choose again.
    Say(scene.empty() ? "No level for this game type yet" : "\"" + scene + "\" is not built yet");
    // Drops the ready count to 0. Otherwise the counts would still match and the failed load would
    // repeat at every Update.
    for (int k = 0; k < kSlots; ++k) Cancel(k);
}

void PrPlayerSelection::ShowLock() {
    // Follows jugador, so the curtain, the Play button and the notice concern player 1's character
    // only.
    bool open = Unlocked(jugador);
    if (GameObject* t = Telon.get()) t->SetActive(!open);
    if (GameObject* b = StartBTN.get()) b->SetActive(open);
    if (!open) Say("Needs " + std::to_string(jugador * kExperiencePerCharacter) + " experience");
    else if (ui::Text* t = notice.get()) t->SetText("");
}

void PrPlayerSelection::nextCharacter() {
    Log::Info("toca");
    if (!playersInGame[0]) Join(0);
    ChangeActualSelectedPlayer(0, 1);
    // Marks the axis as used, so an axis already pushed does not add a step of its own.
    // GetChangePlayer clears the mark once the axis is centred.
    m_isAxisInUse = true;
}

void PrPlayerSelection::prevCharacter() {
    Log::Info("toca");
    if (!playersInGame[0]) Join(0);
    ChangeActualSelectedPlayer(0, 0);
    m_isAxisInUse = true;
}

void PrPlayerSelection::ChangeActualSelectedPlayer(int playerNmb, int Add) {
    int n = static_cast<int>(allPlayerPrefabs.size());
    if (n == 0 || playerNmb < 0 || playerNmb >= kSlots) return;
    int& a = actualPlayerSelected[static_cast<size_t>(playerNmb)];
    // Wraps at both ends: with 3 characters, 2 goes forward to 0 and 0 goes back to 2. Every Add
    // other than 1 steps back.
    a = Add == 1 ? (a + 1 >= n ? 0 : a + 1) : (a - 1 < 0 ? n - 1 : a - 1);
    // The old body must go first, because SpawnPrefab overwrites the reference to it and it would
    // stay on the pedestal.
    DestroyPlayerPrefab(playerNmb);
    SpawnPrefab(playerNmb, a);
    // Player 1's character is the one the shop equips and the curtain covers.
    if (playerNmb == 0) {
        jugador = a;
        ShowLock();
    }
}

void PrPlayerSelection::DestroyPlayerPrefab(int playerNmb) {
    if (playerNmb < 0 || static_cast<size_t>(playerNmb) >= actualPlayerPrefabs.size()) return;
    if (GameObject* go = actualPlayerPrefabs[static_cast<size_t>(playerNmb)].get()) {
        // The mask shown on this head goes with it.
        world().DestroyImmediate(go);
    }
    actualPlayerPrefabs[static_cast<size_t>(playerNmb)] = {};
}

void PrPlayerSelection::SpawnPrefab(int x, int playerPrefabInt) {
    if (x < 0 || x >= kSlots || playerPrefabInt < 0 || static_cast<size_t>(playerPrefabInt) >= allPlayerPrefabs.size()) return;
    const GameObject* tmpl = allPlayerPrefabs[static_cast<size_t>(playerPrefabInt)].get();
    GameObject* pedestal = static_cast<size_t>(x) < playerSelectPos.size() ? playerSelectPos[static_cast<size_t>(x)].get() : nullptr;
    if (!tmpl || !pedestal) return;
    const PrTopDownCharInventory* inv = InventoryOf(tmpl);

    // A still display: only the body and its bones, with no controller, camera or HUD to switch off.
    Transform* body = tmpl->transform().Find("Root");
    // Leaving here keeps the slot's old text and pictures, since nothing below has run yet.
    if (!body) return;
    Transform& stand = pedestal->transform();
    GameObject* shown = world().Instantiate(body->gameObject(), stand.position(), stand.rotation(), &stand);
    shown->SetName(tmpl->name());
    // Kept so that DestroyPlayerPrefab can remove this body at the next step.
    actualPlayerPrefabs[static_cast<size_t>(x)] = Ref<GameObject>(shown);

    // Each slot wears the colour its player will wear in the mode's level: their own in a
    // death match, the cooperative one when the record asks for it, none otherwise.
    const std::vector<Color>* scheme = nullptr;
    if (const PrPlayerSettings* s = playersSettings.get()) {
        using Mode = PrPlayerSettings::GameMode;
        if (s->TypeSelected == Mode::DeathMatch) scheme = &s->playerColor;
        if ((s->TypeSelected == Mode::Cooperative || s->TypeSelected == Mode::Survival) && s->useCoopPlayerColor) scheme = &s->coopPlayerColor;
    }
    // A template can opt out of the colours through its inventory, and a scheme shorter than the
    // slot number leaves the body as it is.
    if (scheme && inv && inv->changeColorsInMultiplayer && static_cast<size_t>(x) < scheme->size()) {
        std::vector<MeshRenderer*> parts;
        shown->GetComponentsInChildren(parts, true);
        for (MeshRenderer* mr : parts) mr->material().SetColor(Name("_MaskedColorA"), (*scheme)[static_cast<size_t>(x)]);
    }
    if (x == 0) {
        const PrWeapon* first = StartingWeapon(inv, 0);
        if (ui::Image* img = PrimaryWeapon.get()) img->SetSprite(first ? first->WeaponPicture : defaultSprite);
        // With no starting weapon the picture falls back to defaultSprite, while the equipped
        // number keeps its earlier value.
        if (first) primaryAmrEquiped = WeaponNumber(&first->gameObject());
        if (ui::Image* img = SecondaryWeapon.get()) {
            Transform* parent = img->gameObject().transform().parent();
            bool two = inv && inv->playerWeaponLimit > 1;
            // The whole frame around the second picture is hidden for a character that can carry
            // only one weapon.
            if (parent) parent->gameObject().SetActive(two);
            if (two) {
                const PrWeapon* second = StartingWeapon(inv, 1);
                img->SetSprite(second ? second->WeaponPicture : defaultSprite);
                if (second) secondaryAmrEquiped = WeaponNumber(&second->gameObject());
            }
        }
    }
    // The new body has no mask yet, so the message goes out only once it stands on the pedestal.
    if (x == 0)
        if (GameObject* masks = world().Find("Mascaras")) masks->SendMessage(Name("reponer"));
    if (ui::Text* t = PedestalText(x)) {
        t->SetText(StatisticsText(*tmpl));
        t->color = TextColor(false);
    }

    // Every pedestal character holds the same weapon, as a model only.
    const GameObject* held = weaponList && weaponList->weapons.size() > kHandWeapon ? weaponList->weapons[kHandWeapon].get() : nullptr;
    // WeaponR points into the template, so the matching hand is looked up by name in the copy on
    // show.
    const GameObject* handTmpl = inv && inv->WeaponR ? inv->WeaponR.get() : nullptr;
    Transform* hand = handTmpl ? FindDeep(shown->transform(), handTmpl->name()) : nullptr;
    if (held && hand) {
        // An empty object takes the weapon's place and only its direct children with a mesh are
        // copied, so components on the weapon object itself never come along. The quarter turn
        // about x sets the model's pose in the hand.
        GameObject* weapon = world().CreateObject(held->name(), &hand->gameObject());
        weapon->transform().SetLocalPosition(Vec3(0));
        weapon->transform().SetLocalRotation(math::Euler(90, 0, 0));
        for (Transform* part : held->transform().children())
            if (part->gameObject().GetComponent<MeshRenderer>()) {
                GameObject* copy = world().Instantiate(part->gameObject(), &weapon->transform());
                copy->SetName(part->gameObject().name());
            }
    }
}

}  // namespace rescate

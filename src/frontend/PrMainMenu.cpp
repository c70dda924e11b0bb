/*
 * Builds a vertical text menu from a model entry and turns the choice into a game mode and a
 * scene. Awake makes one copy of the model per menu name and numbers each through its PrTitleID.
 * Update then moves the selection by axis, d-pad or pointer and ends with GetMenuSelected, which
 * acts on the confirming buttons. All of them share menuSelected, an index used alike for
 * actualMenus, levelsToLoad and the game mode, so the three orders must agree.
 */
#include "frontend/PrMainMenu.h"

#include "frontend/PrTitleID.h"
#include "frontend/SceneFlow.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace rescate {

RESCATE_REFLECT(PrMainMenu) {
    r.field("playersSettings", &PrMainMenu::playersSettings)
        .field("levelsToLoad", &PrMainMenu::levelsToLoad)
        .field("menus", &PrMainMenu::menus)
        .field("actualMenus", &PrMainMenu::actualMenus)
        .field("menusOffset", &PrMainMenu::menusOffset)
        .field("menuText", &PrMainMenu::menuText)
        .field("menuSelected", &PrMainMenu::menuSelected)
        .field("playerCtrlMap", &PrMainMenu::playerCtrlMap)
        .field("m_isAxisInUse", &PrMainMenu::m_isAxisInUse)
        .field("menuCamera", &PrMainMenu::menuCamera)
        .message<&PrMainMenu::ChangeSelection>("ChangeSelection")
        .message<&PrMainMenu::ChangeSelectionMouse>("ChangeSelectionMouse")
        .message<&PrMainMenu::GetMenuSelected>("GetMenuSelected");
}

namespace {
// A map shorter than expected falls back to the default name for that position alone. The index
// must exist in the defaults, since that side is not checked.
const std::string& CtrlName(const std::vector<std::string>& map, size_t i) {
    static const std::vector<std::string> defaults = PrPlayerSettings::DefaultCtrlMap();
    return i < map.size() ? map[i] : defaults[i];
}
}  // namespace

Color PrMainMenu::SelectedColor() const {
    return playersSettings ? playersSettings->SelectedTextColor : PrPlayerSettings().SelectedTextColor;
}
Color PrMainMenu::UnselectedColor() const {
    return playersSettings ? playersSettings->UnselectedTextColor : PrPlayerSettings().UnselectedTextColor;
}

void PrMainMenu::Awake() {
    if (playersSettings) playerCtrlMap = playersSettings->playerCtrlMap;
    GameObject* model = menuText.get();
    // With no names or no model, actualMenus is left as it was and nothing is selected.
    if (menus.empty() || !model) return;
    Transform* parent = model->transform().parent();
    actualMenus.clear();
    for (size_t i = 0; i < menus.size(); ++i) {
        GameObject* entry = world().Instantiate(*model, model->transform().position(), model->transform().rotation(), parent);
        Vec3 local = model->transform().localPosition();
        // Entries run downwards from the model's own place: with an offset of 30 they sit 0, 30
        // and 60 below it.
        local.y -= static_cast<float>(i) * menusOffset;
        entry->transform().SetLocalPosition(local);
        entry->transform().SetLocalScale(model->transform().localScale());
        if (auto* t = entry->GetComponent<ui::Text>()) {
            t->SetText(menus[i]);
            t->color = UnselectedColor();
        }
        entry->SetName(menus[i] + "_GameObj");
        PrTitleID* id = entry->GetComponent<PrTitleID>();
        if (!id) id = entry->AddComponent<PrTitleID>();
        // The pointer code in Update reads this number back, so it must equal the entry's position
        // in actualMenus.
        id->menuID = static_cast<int>(i);
        actualMenus.emplace_back(entry);
    }
    // Hidden only after the last copy has been taken, so the model does not show beneath the first
    // entry.
    model->SetActive(false);
    ChangeSelection(0);
}

void PrMainMenu::Colour(int index, bool selected) {
    if (index < 0 || index >= static_cast<int>(actualMenus.size())) return;
    if (GameObject* e = actualMenus[static_cast<size_t>(index)].get())
        if (auto* t = e->GetComponent<ui::Text>()) t->color = selected ? SelectedColor() : UnselectedColor();
}

// Only the sign of value counts: positive moves one down, negative one up, and 0 returns to the
// top. Both ends wrap, so with 3 entries 2 goes on to 0 and 0 goes back to 2.
void PrMainMenu::ChangeSelection(int value) {
    int n = static_cast<int>(actualMenus.size());
    if (n == 0) return;
    // The old entry loses its colour before menuSelected changes, because afterwards its index
    // would be lost.
    Colour(menuSelected, false);
    if (value > 0)
        menuSelected = menuSelected + 1 >= n ? 0 : menuSelected + 1;
    else if (value < 0)
        menuSelected = menuSelected - 1 < 0 ? n - 1 : menuSelected - 1;
    else
        menuSelected = 0;
    Colour(menuSelected, true);
    if (GameObject* e = actualMenus[static_cast<size_t>(menuSelected)].get())
        if (auto* id = e->GetComponent<PrTitleID>()) id->StartAnim();
}

// Takes an absolute index, unlike ChangeSelection, and ignores one outside the list. It recolours
// the entries without starting the title animation.
void PrMainMenu::ChangeSelectionMouse(int value) {
    int n = static_cast<int>(actualMenus.size());
    if (value < 0 || value >= n) return;
    Colour(menuSelected, false);
    menuSelected = value;
    Colour(menuSelected, true);
}

void PrMainMenu::Update() {
    Input& in = Input::Of(world());
    float v = in.GetAxisRaw(Name(CtrlName(playerCtrlMap, 1)));
    // Any pad's d-pad moves the list too, as it does every other menu.
    if (v == 0) v = in.GetPadButton(0, PadButton::DpadUp) ? 1.0f : in.GetPadButton(0, PadButton::DpadDown) ? -1.0f : 0.0f;
    // A held direction moves the list once. The flag blocks further steps until the axis and the
    // d-pad both read zero.
    if (v != 0 && !m_isAxisInUse) {
        Log::Info("Changing menu");
        ChangeSelection(v > 0 ? -1 : 1);  // pushing up moves up the list
        m_isAxisInUse = true;
    } else if (v == 0) {
        m_isAxisInUse = false;
    }
    // The entries are UI texts: the one under the pointer is the UI hit, not a physics one.
    if (in.mousePresent())
        if (auto* ui = world().system<ui::UiSystem>())
            if (GameObject* hit = ui->HitTest(in.mousePosition()))
                for (Transform* t = &hit->transform(); t; t = t->parent())
                    if (auto* id = t->gameObject().GetComponent<PrTitleID>()) {
                        // Acts only when the pointer is on a different entry, so a resting pointer
                        // does not recolour on every frame. The walk up the parents stops at the
                        // nearest PrTitleID.
                        if (id->menuID != menuSelected) ChangeSelectionMouse(id->menuID);
                        break;
                    }
    // Comes last so that a confirmation in this frame applies to the entry just reached by pad or
    // pointer.
    GetMenuSelected();
}

// Two controls confirm: the one at map position 11 on the frame it goes down, and the one at 15
// while it is held. Only the latter is cancelled when a UI receiver lies under the pointer.
void PrMainMenu::GetMenuSelected() {
    Input& in = Input::Of(world());
    bool fire = in.GetButton(Name(CtrlName(playerCtrlMap, 15)));
    // "Fire" is also the mouse button: a click on another button of the screen (Back) is not a choice.
    if (fire && in.mousePresent())
        if (auto* ui = world().system<ui::UiSystem>(); ui && ui->ReceiverAt(in.mousePosition())) fire = false;
    if (!in.GetButtonDown(Name(CtrlName(playerCtrlMap, 11))) && !fire) return;
    if (playersSettings && menuSelected >= 0 && menuSelected <= 4)
        playersSettings->TypeSelected = static_cast<PrPlayerSettings::GameMode>(menuSelected);
    Log::Info("selected " + std::to_string(menuSelected));
    // An entry without a matching level loads nothing: with 4 levels, index 4 still sets the mode
    // and is logged, but the menu stays.
    if (menuSelected >= 0 && menuSelected < static_cast<int>(levelsToLoad.size()))
        sceneflow::Load(world(), levelsToLoad[static_cast<size_t>(menuSelected)]);
}

}  // namespace rescate

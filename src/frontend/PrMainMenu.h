#pragma once
// The game-type menu: a vertical list of entries made from one model text, chosen with the
// vertical axis, the mouse or the use button; each entry loads its scene.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/render/Camera.h"
#include "records/PrPlayerSettings.h"

namespace rescate {

class PrMainMenu : public Behaviour {
    RESCATE_CLASS(PrMainMenu, Behaviour)
public:
    Ref<PrPlayerSettings> playersSettings;
    std::vector<std::string> levelsToLoad;   // scene of each entry
    std::vector<std::string> menus;          // captions, top to bottom
    std::vector<Ref<GameObject>> actualMenus;
    float menusOffset = 100;                 // canvas units between entries
    Ref<GameObject> menuText;                // the model of every entry
    int menuSelected = 0;
    std::vector<std::string> playerCtrlMap = PrPlayerSettings::DefaultCtrlMap();
    bool m_isAxisInUse = false;
    Ref<Camera> menuCamera;

    void Awake() override;
    void Update() override;

    // value > 0 the next entry, < 0 the previous one (both wrap), 0 the first.
    void ChangeSelection(int value);
    void ChangeSelectionMouse(int value);
    void GetMenuSelected();

private:
    void Colour(int index, bool selected);
    Color SelectedColor() const;
    Color UnselectedColor() const;
};

}  // namespace rescate

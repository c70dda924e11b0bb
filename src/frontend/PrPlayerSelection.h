#pragma once
// The selection screen: the playable characters on pedestals as still displays with their
// statistics, up to four players joining with their start buttons, stepping with their
// horizontal axis, confirming with use; characters unlocked by experience; then the level.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiNavigator.h"
#include "records/PrLevelSettings.h"
#include "records/PrPlayerSettings.h"
#include "records/PrWeaponList.h"

namespace rescate {

class PrPlayerSelection : public Behaviour {
    RESCATE_CLASS(PrPlayerSelection, Behaviour)
public:
    static constexpr int kSlots = 4;
    static constexpr int kExperiencePerCharacter = 1000;
    static constexpr int kHandWeapon = 9;  // the weapon every pedestal character holds

    Ref<PrPlayerSettings> playersSettings;
    Ref<PrWeaponList> weaponList;
    Ref<PrLevelSettings> levelSettings;
    std::vector<Ref<GameObject>> playerSelectPos;  // a pedestal per slot
    std::vector<Ref<ui::Text>> playerTexts;        // the statistics under each pedestal
    std::vector<Ref<GameObject>> allPlayerPrefabs;
    std::vector<Ref<GameObject>> actualPlayerPrefabs;
    int playerCount = 0;
    int playerReadyCount = 0;
    bool autoStartPlayer1 = false;
    std::vector<int> actualPlayerSelected;
    std::vector<bool> playersInGame;
    std::vector<bool> characterSelected;
    Ref<ui::Image> PrimaryWeapon;
    Ref<ui::Image> SecondaryWeapon;
    std::string defaultSprite;
    std::vector<std::string> playerCtrlMap = PrPlayerSettings::DefaultCtrlMap();
    bool m_isAxisInUse = false, m_isAxisInUse2 = false, m_isAxisInUse3 = false, m_isAxisInUse4 = false;
    Ref<GameObject> Telon;     // the curtain over a locked character
    Ref<GameObject> StartBTN;  // hidden while the shown character is locked
    Ref<ui::Text> experiencia;
    int jugador = 0;  // character shown to player 1, also the one the shop equips
    int primaryAmrEquiped = 0;
    int secondaryAmrEquiped = 0;
    Ref<ui::Text> money1, money2;
    Ref<GameObject> panelArma1, panelArma2;
    Ref<ui::Text> notice;      // says why a choice was refused or a level is missing
    // The bottom bar's keyboard and pad navigation: with another button than Play in focus,
    // player 1's use presses that button instead of choosing.
    Ref<ui::UiNavigator> navegacion;

    void Awake() override;
    void Update() override;

    void nextCharacter();
    void prevCharacter();
    void seleccionar();
    void cargaMainMenu();
    // Opens shop panel 1 (first weapon) or 2 (second weapon); the other one closes.
    void abrirTienda(int panel);
    void cerrarTienda();

    void SpawnPrefab(int x, int playerPrefabInt);
    void DestroyPlayerPrefab(int playerNmb);
    void ChangeActualSelectedPlayer(int playerNmb, int Add);
    void GetPlayerStart();
    void GetChangePlayer();
    void GetPlayerSelected();
    void GetAllPlayersState();
    void LoadLevel();

    // The pedestal text of a character template, line by line.
    static std::string StatisticsText(const GameObject& character);
    bool Unlocked(int character) const;
    // The weapon number of a weapon template by its object name; the last match counts.
    int WeaponNumber(const GameObject* weaponTemplate) const;
    void RefreshMoney();

private:
    void Join(int slot);
    void Confirm(int slot);
    void Cancel(int slot);
    void ShowLock();
    void Say(const std::string& line);
    bool FocusElsewhere() const;
    bool& AxisInUse(int slot);
    ui::Text* PedestalText(int slot) const;
    std::string InputName(size_t index, int slot) const;
    Color TextColor(bool selected) const;

    bool loading_ = false;
};

}  // namespace rescate

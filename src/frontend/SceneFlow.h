#pragma once
// Scene changes of the front end, by name through the build list. A scene that is not built
// yet (a mission still to come) is reported in one line and the player stays where they are.
#include <string_view>

namespace rescate {

class World;

namespace sceneflow {

inline constexpr const char* kMainMenu = "Profersor";
inline constexpr const char* kSelection = "1_DemoScene_CharacterSelectionSinglePlayer";
inline constexpr const char* kTraining = "Training";
inline constexpr const char* kFirstMission = "Mision0";
inline constexpr const char* kGameTypes = "GameTypes";

// True when the load was asked for (it happens at the end of the frame).
bool Load(World& world, std::string_view scene);

}  // namespace sceneflow
}  // namespace rescate

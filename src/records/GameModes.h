#pragma once
// Two mode enumerations with different numbering; nothing converts one into the other.

namespace rescate {

// The level's mode, a field of the game controller.
enum class GameMode { SinglePlayer = 0, Coop = 1, DeathMatch = 2, TeamDeathMatch = 3, TowerDefense = 4, Survival = 5 };

// The main menu's choice; it only picks the level list.
enum class MenuGameMode { SinglePlayer = 0, Cooperative = 1, DeathMatch = 2, Survival = 3, TowerDefense = 4 };

}  // namespace rescate

#pragma once
// The one list of tags, well-known object names and message names by which the game's objects
// find and hurt each other. Compared as interned names, never as strings.
#include "platform/core/Names.h"

namespace rescate {

namespace tags {
inline const Name Player{"Player"};
inline const Name Enemy{"Enemy"};
inline const Name AIPlayer{"AIPlayer"};
inline const Name Destroyable{"Destroyable"};
// "Untagged" is tags::Untagged() of GameObject.h, the tag every object starts with.
inline const Name Pickup{"Pickup"};
inline const Name Active{"Active"};
inline const Name Usable{"Usable"};
inline const Name Noise{"Noise"};
inline const Name EnvZone{"EnvZone"};
inline const Name MainCamera{"MainCamera"};
inline const Name Bullets{"Bullets"};
inline const Name Canvas{"Canvas"};
inline const Name Esquipado{"Esquipado"};
inline const Name Esquipado2{"Esquipado2"};
}  // namespace tags

// Objects found by name rather than tag.
namespace names {
inline constexpr const char* PlayerCamera = "PlayerCamera";
inline constexpr const char* MutiplayerCamera = "MutiplayerCamera";
inline constexpr const char* VFXBloodParent = "VFXBloodParent";
inline constexpr const char* PlayerNoiseTrigger = "Player Noise Trigger";
// A pickup whose object name starts with this is a hostage.
inline constexpr const char* HostagePrefix = "Rehen";
}  // namespace names

namespace msg {
// A hit's messages; DeliverHit (weapons/Hit.h) sends them and keeps their order.
inline const Name PlayerTeam{"PlayerTeam"};              // int: attacker's team
inline const Name BulletPos{"BulletPos"};                // vector: where the hit came from
inline const Name ApplyTempMod{"ApplyTempMod"};          // float: <0 freezes, >0 burns
inline const Name ApplyDamage{"ApplyDamage"};            // int: damage points
inline const Name ApplyDamageNoVFX{"ApplyDamageNoVFX"};  // int: damage points, no blood
inline const Name HitLanded{"HitLanded"};                // int: damage points the shooter's hit dealt
inline const Name NearbyExplosion{"NearbyExplosion"};    // float: how close, 1 at the blast's heart
inline const Name MakeNoise{"MakeNoise"};                // float: loudness; receiver required
inline const Name QuickReloadActive{"QuickReloadActive"};  // bool, upwards
inline const Name EndReload{"EndReload"};                // upwards
inline const Name StartReload{"StartReload"};            // upwards
inline const Name SetNewSpeed{"SetNewSpeed"};            // float: speed factor
inline const Name SetExplosiveForce{"SetExplosiveForce"};  // vector: blast position
inline const Name FindPlayers{"FindPlayers"};
inline const Name EnemyDead{"EnemyDead"};                // upwards
inline const Name SpawnerCompleted{"SpawnerCompleted"};  // upwards
inline const Name PlayerDied{"PlayerDied"};              // int: player number 1..4, upwards
inline const Name NewFrag{"NewFrag"};                    // int: team credited, upwards
inline const Name ActorDestroyed{"ActorDestroyed"};      // upwards
inline const Name TargetPickedUp{"TargetPickedUp"};      // upwards
inline const Name CollectablePickup{"CollectablePickup"};  // upwards
inline const Name ObjComplete{"ObjComplete"};            // bool, upwards
inline const Name UpdateLastPlayerPosObjective{"UpdateLastPlayerPosObjective"};  // int, upwards
inline const Name GameOver{"GameOver"};                  // upwards
inline const Name PlayerReachedEndZone{"PlayerReachedEndZone"};  // int: player number, upwards
inline const Name PickupObjectNow{"PickupObjectNow"};    // int: active slot; receiver required
inline const Name StopUse{"StopUse"};
inline const Name SetKeyColors{"SetKeyColors"};          // int: key type
inline const Name ResetActiveColor{"ResetActiveColor"};
inline const Name Action{"Action"};                      // a device's default message
inline const Name AddDamage{"AddDamage"};                // receiver required

// The three messages whose sender logs an error when nobody answers.
inline bool RequiresReceiver(Name m) { return m == MakeNoise || m == PickupObjectNow || m == AddDamage; }
}  // namespace msg

}  // namespace rescate

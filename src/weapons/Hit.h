#pragma once
// One hit on one target: what every damage source (bullets, blasts, beams, melee, and later
// turrets, traps and destroyables) hands to DeliverHit. The receiving behaviours keep their named
// messages (PlayerTeam, BulletPos, ApplyTempMod, ApplyDamage, ApplyDamageNoVFX) so data-bound
// callers still reach them; DeliverHit is the one place that sends them, in their order.
#include <optional>

#include "platform/core/Math.h"

namespace rescate {

class GameObject;

struct Hit {
    int damage = 0;                        // points
    int team = 0;                          // the attacker's team
    Vec3 from{0};                          // where the hit came from (world)
    std::optional<float> temperatureMod;   // <0 freezes, >0 burns; none: the hit carries no heat
    bool blood = true;                     // false: ApplyDamageNoVFX, no splat and a quiet death
    bool tellTeam = true;                  // false for destroyables, which credit no team
    GameObject* by = nullptr;              // the shooter, told "HitLanded" (int damage); none: nobody
};

// Sends the hit to every behaviour of `target`: PlayerTeam (when tellTeam), BulletPos,
// ApplyTempMod (when the hit carries heat), then ApplyDamage or ApplyDamageNoVFX; then the
// shooter, when known and not the target, hears HitLanded for its hit marker.
void DeliverHit(GameObject& target, const Hit& hit);

}  // namespace rescate

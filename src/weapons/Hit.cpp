#include "weapons/Hit.h"

#include "platform/core/GameObject.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

void DeliverHit(GameObject& target, const Hit& hit) {
    // The receivers stitch the hit together across these: the team is credited and the origin
    // known before the damage may kill.
    if (hit.tellTeam) target.SendMessage(msg::PlayerTeam, hit.team);
    target.SendMessage(msg::BulletPos, hit.from);
    if (hit.temperatureMod) target.SendMessage(msg::ApplyTempMod, *hit.temperatureMod);
    target.SendMessage(hit.blood ? msg::ApplyDamage : msg::ApplyDamageNoVFX, hit.damage);
    if (hit.by && hit.by != &target) hit.by->SendMessage(msg::HitLanded, hit.damage);
}

}  // namespace rescate

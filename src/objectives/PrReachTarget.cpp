/*
 * Counts the player colliders in a trigger and reports completion upwards. A plain zone reports
 * straight from OnTriggerEnter, while a hold zone only sets `countTimer` there and leaves the
 * countdown and the report to Update. Enter and exit must stay paired, since `playerCount` is kept
 * purely by adding and subtracting one.
 */
#include "objectives/PrReachTarget.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

RESCATE_REFLECT(PrReachTarget) {
    using C = PrReachTarget;
    r.field("isResistZone", &C::isResistZone)
        .field("actualTimer", &C::actualTimer)
        .field("countTimer", &C::countTimer)
        .field("playerCount", &C::playerCount)
        .field("totalPlayers", &C::totalPlayers)
        .field("timeReached", &C::timeReached)
        .field("areaMesh", &C::areaMesh)
        .field("textMesh", &C::textMesh)
        .field("textInfo", &C::textInfo)
        .field("textInfoContent", &C::textInfoContent)
        .field("color", &C::color);
}

void PrReachTarget::Awake() {
    if (GameObject* label = textInfo.get()) label->SetActive(false);
}

void PrReachTarget::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag(tags::Player)) return;
    if (!isResistZone) gameObject().SendMessageUpwards(msg::ObjComplete, true);
    ++playerCount;
    // With `totalPlayers` 2, the first entry gives 1 and the timer waits; the second gives 2 and
    // it runs.
    if (playerCount >= totalPlayers) countTimer = true;
}

void PrReachTarget::OnTriggerExit(Collider& other) {
    if (!other.gameObject().CompareTag(tags::Player)) return;
    --playerCount;
    if (playerCount < totalPlayers) countTimer = false;
}

void PrReachTarget::Update() {
    if (!isResistZone || timeReached) return;
    if (actualTimer > 0) {
        // Leaving only pauses the countdown: the seconds already held are kept. Completion comes
        // in a later Update than the one that reaches zero, and needs enough players inside then
        // too.
        if (countTimer) actualTimer -= world().time().deltaTime;
    } else if (countTimer) {
        timeReached = true;
        gameObject().SendMessageUpwards(msg::ObjComplete, true);
    }
}

}  // namespace rescate

/*
 * A trap lists the players and enemies that enter its trigger zone and sends them damage at a
 * fixed interval while its damage switch is on. Entry and exit keep the lists and set that switch,
 * Update runs the clock, and ApplyDamage strikes everyone listed and plays the effect. Two small
 * demo behaviours do no damage: they drive an animator open and closed through world timers, using
 * the same trigger names as the trap.
 */
#include "weapons/PrTraps.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "weapons/TagsAndMessages.h"
#include "weapons/TrapCensus.h"

RESCATE_ENUM_NAMES(rescate::PrTraps::Traps, "AreaDamage", "Explosive");

namespace rescate {

RESCATE_REFLECT(PrTraps) {
    r.field("TrapType", &PrTraps::TrapType)
        .field("isActive", &PrTraps::isActive)
        .field("affectPlayers", &PrTraps::affectPlayers)
        .field("affectEnemys", &PrTraps::affectEnemys)
        .field("damageTimer", &PrTraps::damageTimer)
        .field("playerGO", &PrTraps::playerGO)
        .field("enemiesGO", &PrTraps::enemiesGO)
        .field("damageOn", &PrTraps::damageOn)
        .field("movSpeedFactor", &PrTraps::movSpeedFactor)
        .field("damage", &PrTraps::damage)
        .field("damageByNSeconds", &PrTraps::damageByNSeconds)
        .field("useTargetTransform", &PrTraps::useTargetTransform)
        .field("vfxTransform", &PrTraps::vfxTransform)
        .field("vfxPosOffset", &PrTraps::vfxPosOffset)
        .field("vfxPrefab", &PrTraps::vfxPrefab)
        .field("vfxInstance", &PrTraps::vfxInstance)
        .field("Trampa1", &PrTraps::Trampa1)
        .message<&PrTraps::ApplyDamage>("ApplyDamage")
        .message<&PrTraps::activate>("activate")
        .message<&PrTraps::deactivate>("deactivate");
}
RESCATE_REFLECT(TrapDoorDemo) {
    r.field("TrapDoorAnim", &TrapDoorDemo::TrapDoorAnim).message<&TrapDoorDemo::OpenCloseTrap>("OpenCloseTrap");
}
RESCATE_REFLECT(SpikeTrapDemo) {
    r.field("spikeTrapAnim", &SpikeTrapDemo::spikeTrapAnim)
        .field("cycleOnStart", &SpikeTrapDemo::cycleOnStart)
        .message<&SpikeTrapDemo::OpenCloseTrap>("OpenCloseTrap");
}

namespace {
const Name kOpen{"open"};
const Name kClose{"close"};

// A trap without an animated part has an empty handle here, and the call does nothing.
void Trigger(const Ref<Animator>& anim, Name trigger) {
    if (Animator* a = anim.get()) a->SetTrigger(trigger);
}

// Open, wait, close, wait, for as long as the animator lives. Timers rather than a coroutine:
// clang 14 cannot build this unit's coroutine frame ("a difference across sections").
void Cycle(Behaviour& owner, Ref<Animator> anim, bool open) {
    if (!anim) return;
    Trigger(anim, open ? kOpen : kClose);
    Behaviour* self = &owner;
    // Each step books the next one with `open` reversed: open at 0 seconds, close at 2, open again
    // at 4. The timer is booked under the owner, which is how CancelInvokes in the OpenCloseTrap
    // methods can stop a running cycle. Once the animator is gone, the next step returns without
    // booking another.
    owner.world().Invoke(self, [self, anim, open] { Cycle(*self, anim, !open); }, 2);
}

void Prune(std::vector<Ref<GameObject>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<GameObject>& r) { return !r; }), list.end());
}
}  // namespace

void PrTraps::Awake() {
    ++TrapCensus::Of(world()).awake;
    playerGO.clear();
    enemiesGO.clear();
    // Starts the clock just short of a full interval, so the first victim does not wait for a
    // whole one: with 1 second between ticks it starts at 0.9, and the first strike comes about
    // 0.1 seconds after entry.
    damageTimer = damageByNSeconds - 0.1f;
    if (vfxPrefab) {
        GameObject* fx = world().Instantiate(*vfxPrefab, transform().position(), math::Identity);
        // Made once and kept switched off until PlayVFX needs it, so a strike creates no objects.
        fx->SetActive(false);
        vfxInstance = fx;
    }
}

// The effect lives beside the trap, so that a mine that switched itself off still shows its
// blast; it goes when the trap does.
void PrTraps::OnDestroy() {
    // Looks the census up without creating it, since there may be none left when the trap goes;
    // Awake, by contrast, goes through Of.
    if (TrapCensus* c = world().system<TrapCensus>()) --c->awake;
    if (GameObject* fx = vfxInstance.get()) world().Destroy(fx);
}

// Returns the member list itself, not a copy, so that entry and exit can change it in place.
std::vector<Ref<GameObject>>* PrTraps::ListFor(const GameObject& go) {
    if (go.tag() == tags::Player && affectPlayers) return &playerGO;
    if (go.tag() == tags::Enemy && affectEnemys) return &enemiesGO;
    return nullptr;
}

void PrTraps::OnTriggerEnter(Collider& other) {
    if (!isActive) return;
    // The animated part answers whatever enters; only the objects that ListFor accepts are listed
    // and hurt.
    Trigger(Trampa1, kOpen);
    GameObject& go = other.gameObject();
    std::vector<Ref<GameObject>>* list = ListFor(go);
    if (!list) return;
    damageOn = true;
    list->emplace_back(&go);
    ApplySpeed(&go, movSpeedFactor);
}

void PrTraps::OnTriggerExit(Collider& other) {
    if (!isActive) return;
    Trigger(Trampa1, kClose);
    GameObject& go = other.gameObject();
    std::vector<Ref<GameObject>>* list = ListFor(go);
    if (!list) return;
    damageOn = false;
    // Must come before the erase: ApplySpeed reaches objects through the lists, so a leaver
    // already taken out would not get its normal speed back.
    ApplySpeed(&go, 1);
    auto it = std::find_if(list->begin(), list->end(), [&](const Ref<GameObject>& r) { return r.get() == &go; });
    // One entry goes for each exit, as one was added for each entry. An object with two colliders
    // in the zone is listed twice and stays listed until both are out.
    if (it != list->end()) list->erase(it);
}

void PrTraps::ApplySpeed(GameObject*, float speedFactor) {
    // A trap with factor 1 sends no speed messages at all, on entry or on exit.
    if (movSpeedFactor == 1) return;
    for (auto* list : {&playerGO, &enemiesGO})
        for (const Ref<GameObject>& r : *list)
            if (GameObject* go = r.get()) go->SendMessage(msg::SetNewSpeed, speedFactor);
}

void PrTraps::Update() {
    if (!damageOn) return;
    damageTimer += world().time().deltaTime;
    if (damageTimer < damageByNSeconds) return;
    // Back to zero rather than down by one interval, so a long frame causes one strike and not
    // several in a row. The clock stands still while damageOn is off and goes on from the same
    // value later.
    damageTimer = 0;
    ApplyDamage();
}

void PrTraps::ApplyDamage() {
    // Victims destroyed inside the zone never leave it; their places go rather than pile up.
    Prune(playerGO);
    Prune(enemiesGO);
    for (auto* list : {&playerGO, &enemiesGO})
        for (size_t i = 0; i < list->size(); ++i) {
            // Walked by index and read afresh each round, because the damage message runs other
            // code that may destroy victims or change the list.
            GameObject* go = (*list)[i].get();
            if (!go) continue;
            go->SendMessage(msg::ApplyDamage, damage);
            if (vfxPrefab) PlayVFX(go);
            if (TrapType == Explosive) {
                // The loop is not left here, so the victims still to come in both lists are struck
                // as well. The disabled zone and the cleared switch keep the trap from striking
                // again.
                if (auto* zone = GetComponent<Collider>()) zone->SetEnabled(false);
                damageOn = false;
                gameObject().SetActive(false);
            }
        }
}

void PrTraps::PlayVFX(GameObject* TargetPos) {
    GameObject* fx = vfxInstance.get();
    if (!fx) return;
    Transform& t = fx->transform();
    // The offset applies only to vfxTransform. With neither place to use, the effect plays where
    // it already is, at first the trap's own position from Awake.
    if (useTargetTransform && TargetPos) {
        t.SetPosition(TargetPos->transform().position());
    } else if (vfxTransform) {
        const Transform& at = vfxTransform->transform();
        t.SetPositionAndRotation(at.position() + vfxPosOffset, at.rotation());
    }
    // Switched on before Play, as the instance is inactive until its first use.
    fx->SetActive(true);
    if (auto* ps = fx->GetComponentInChildren<ParticleSystem>(true)) ps->Play(true);
}

void TrapDoorDemo::Start() {
    TrapDoorAnim = GetComponent<Animator>();
    OpenCloseTrap();
}

void TrapDoorDemo::OpenCloseTrap() {
    // Drops the step already booked, so that calling this again restarts the cycle instead of
    // running two side by side.
    world().CancelInvokes(*this);
    Cycle(*this, TrapDoorAnim, true);
}

void SpikeTrapDemo::Start() {
    spikeTrapAnim = GetComponent<Animator>();
    if (cycleOnStart) OpenCloseTrap();
}

void SpikeTrapDemo::OpenCloseTrap() {
    world().CancelInvokes(*this);
    Cycle(*this, spikeTrapAnim, true);
}

}  // namespace rescate

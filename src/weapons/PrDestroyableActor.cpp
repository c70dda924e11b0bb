/*
 * A prop that loses health through hits or through temperature and ends in a single explosion.
 * Hits come in by message to ApplyDamage, while Update ticks the temperature and feeds its damage
 * to ApplyDamagePassive; both lead to DestroyActor. That method marks the prop as destroyed, tells
 * its parents, plays the effect and shakes the camera, then removes the prop and hits what stands
 * around. Other props caught in the blast may explode inside that same call, so the order of its
 * steps matters.
 */
#include "weapons/PrDestroyableActor.h"

#include "cameras/PrTopDownCamera.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "weapons/DamageLooks.h"
#include "weapons/DamageTargets.h"
#include "weapons/Hit.h"
#include "weapons/TagsAndMessages.h"
#include "weapons/WeaponPhysics.h"

namespace rescate {

namespace {
// Projectiles, beams and blasts find a destroyable, and its team, through this.
const bool kRegistered = [] {
    TargetAccess a;
    a.cls = &PrDestroyableActor::StaticClass();
    a.kind = TargetKind::Destroyable;
    // The casts rely on the class named in `cls`: these functions must be handed no other kind of
    // behaviour.
    a.team = [](const Behaviour& b) { return static_cast<const PrDestroyableActor&>(b).team; };
    a.dead = [](const Behaviour& b) { return static_cast<const PrDestroyableActor&>(b).Destroyed; };
    DamageTargets::Register(a);
    return true;
}();

constexpr float kFlashFade = 10;  // of what is left of the flash, per second
const Name kFrozenMix{"_FrozenMix"};
const Name kBurningMix{"_BurningMix"};
}  // namespace

RESCATE_REFLECT(PrDestroyableActor) {
    (void)kRegistered;
    using C = PrDestroyableActor;
    r.field("Health", &C::vitals, &Vitals::maxHealth)
        .field("Destroyable", &C::Destroyable)
        .field("ActualHealth", &C::vitals, &Vitals::health)
        .field("Destroyed", &C::Destroyed)
        .field("useTemperature", &C::vitals, &Vitals::useTemperature)
        .field("temperature", &C::vitals, &Vitals::temperature)
        .field("temperatureThreshold", &C::vitals, &Vitals::temperatureThreshold)
        .field("temperatureDamage", &C::vitals, &Vitals::temperatureDamage)
        .field("onFireSpeedFactor", &C::vitals, &Vitals::onFireSpeedFactor)
        .field("tempTimer", &C::vitals, &Vitals::tempTimer)
        .field("shakeFactor", &C::shakeFactor)
        .field("shakeDuration", &C::shakeDuration)
        .field("DestroyFX", &C::DestroyFX)
        .field("DestroyFXOffset", &C::DestroyFXOffset)
        .field("playerCamera", &C::playerCamera)
        .field("frozenVFX", &C::frozenVFX)
        .field("actualFrozenVFX", &C::actualFrozenVFX)
        .field("burningVFX", &C::burningVFX)
        .field("actualBurningVFX", &C::actualBurningVFX)
        .field("RadialDamage", &C::RadialDamage)
        .field("DamageRadius", &C::DamageRadius)
        .field("Damage", &C::Damage)
        .field("Damaged", &C::vitals, &Vitals::damaged)
        .field("DamagedTimer", &C::vitals, &Vitals::damagedTimer)
        .field("team", &C::team)
        .field("ShowHealthBar", &C::ShowHealthBar)
        .field("HealthBar", &C::HealthBar)
        .field("HealthBarColor", &C::HealthBarColor)
        .field("HealthBarParent", &C::HealthBarParent)
        .field("AreaRing", &C::AreaRing);
    // ApplyDamagePassive is left out of the messages; within this class the temperature tick in
    // Update calls it directly.
    r.message<&C::ApplyDamage>("ApplyDamage")
        .message<&C::ApplyTempMod>("ApplyTempMod")
        .message<&C::DestroyActor>("DestroyActor")
        .message<&C::ActivateHealthBar>("ActivateHealthBar");
}

void PrDestroyableActor::Awake() {
    // Any current health set beforehand is overwritten here: a prop starts full.
    vitals.health = vitals.maxHealth;
    if (GameObject* cam = world().Find(names::PlayerCamera)) playerCamera = cam->GetComponent<PrTopDownCamera>();
    if (GameObject* bar = HealthBar.get()) bar->SetActive(ShowHealthBar);
    if (vitals.useTemperature) {
        const Vec3 p = transform().position();
        const Quat q = transform().rotation();
        // Both effects are made once and kept; Update only switches them on and off as the
        // temperature changes.
        actualFrozenVFX = DamageLooks::Spawn(world(), frozenVFX, p, q, &transform(), false);
        actualBurningVFX = DamageLooks::Spawn(world(), burningVFX, p, q, &transform(), false);
    }
    std::vector<Renderer*> rs;
    gameObject().GetComponentsInChildren(rs, true);
    // Kept as handles rather than raw pointers, so a renderer destroyed later reads as empty in
    // Update and is skipped.
    renderers_.assign(rs.begin(), rs.end());
}

void PrDestroyableActor::ApplyDamage(int damage) {
    if (!Destroyable) return;
    vitals.StartFlash();
    vitals.Hurt(damage);
    if (GameObject* bar = HealthBar.get()) {
        // A bar past empty would turn inside out.
        const float fill = vitals.maxHealth > 0 ? math::Clamp01(float(vitals.health) / float(vitals.maxHealth)) : 0.0f;
        // Only the x scale carries the health: 30 points of 120 give 0.25. The division is done in
        // floats, since whole numbers would give 0 for anything below full health, and a maximum
        // of 0 gives an empty bar instead of a division by zero.
        bar->transform().SetLocalScale(Vec3(fill, 0.6f, 1));
    }
    if (vitals.health <= 0 && !Destroyed) DestroyActor();
}

void PrDestroyableActor::ApplyTempMod(float temperatureMod) { vitals.ChangeTemperature(temperatureMod); }

// Does not look at Destroyable, so a prop that ignores hits can still be brought down by heat or
// cold. The check on Destroyed stops further ticks from hurting a prop that has already exploded.
void PrDestroyableActor::ApplyDamagePassive(int damage) {
    if (Destroyed) return;
    if (vitals.Hurt(damage)) DestroyActor();
}

void PrDestroyableActor::Update() {
    const float dt = world().time().deltaTime;
    // The flash is faded and shown ahead of the temperature check below, because props that do not
    // use temperature flash too.
    vitals.FadeFlash(dt, kFlashFade);
    DamageLooks::ShowFlash(renderers_, vitals.damagedTimer);
    if (!vitals.useTemperature) return;
    // The tick can end in DestroyActor, blast included, before this returns; the rest of Update
    // then still runs for this frame.
    if (vitals.TickTemperature(dt)) ApplyDamagePassive(vitals.temperatureDamage);
    for (const Ref<Renderer>& r : renderers_)
        if (Renderer* mr = r.get()) {
            mr->SetFloatWherePresent(kFrozenMix, vitals.FrozenMix());
            mr->SetFloatWherePresent(kBurningMix, vitals.BurningMix());
        }
    // A temperature of 1 is neutral: 0.4 shows the frozen effect, 1.5 the burning one, and exactly
    // 1 neither.
    if (GameObject* f = actualFrozenVFX.get()) f->SetActive(vitals.temperature < 1.0f);
    if (GameObject* b = actualBurningVFX.get()) b->SetActive(vitals.temperature > 1.0f);
}

void PrDestroyableActor::DestroyActor() {
    if (Destroyed) return;
    // Set before anything else happens, because the message, the effect and the blast below run
    // other code that may come back to this prop; a second call then returns at once.
    Destroyed = true;
    GameObject& go = gameObject();
    go.SendMessageUpwards(msg::ActorDestroyed);
    // Worked out once, so that the effect and the blast share a centre: a prop at (4, 0, 2) with
    // an offset of (0, 1, 0) explodes at (4, 1, 2).
    const Vec3 centre = transform().position() + DestroyFXOffset;
    if (GameObject* fx = DestroyFX.get()) world().Instantiate(*fx, centre, math::Identity);
    // The player's camera is made after the level's props wake up.
    if (!playerCamera)
        if (GameObject* cam = world().Find(names::PlayerCamera)) playerCamera = cam->GetComponent<PrTopDownCamera>();
    if (PrTopDownCamera* cam = playerCamera.get()) cam->ExplosionShake(shakeFactor, shakeDuration);
    if (!RadialDamage) {
        world().Destroy(&go);
        return;
    }
    // Gone from physics before the blast, so that a neighbour's blast in the chain cannot find
    // it again (once marked for destruction its colliders can no longer be reached).
    WeaponPhysics::RemoveBodyAndColliders(go);
    world().Destroy(&go);
    WeaponPhysics::OverlapSphere(world(), centre, DamageRadius, overlap_);
    // Handles in a list of its own: a neighbour that explodes in turn runs its blast in the
    // middle of this one and may take objects away.
    std::vector<Ref<GameObject>> targets(overlap_.begin(), overlap_.end());
    // The member list is only a buffer that keeps its memory between uses; emptying it leaves no
    // raw pointers behind while the hits below destroy objects.
    overlap_.clear();
    for (const Ref<GameObject>& ref : targets) {
        GameObject* obj = ref.get();
        // An earlier hit in this loop may have destroyed the object, which leaves its handle
        // empty.
        if (!obj || obj == &go) continue;
        if (!obj->CompareTag(tags::Player) && !obj->CompareTag(tags::Enemy) && !obj->CompareTag(tags::Destroyable)) continue;
        // The same Damage figure goes out for near and far objects alike, and an entry that the
        // overlap lists twice is hit twice.
        DeliverHit(*obj, {Damage, team, centre, std::nullopt, true, false});
    }
}

void PrDestroyableActor::ActivateHealthBar(bool active) {
    GameObject* bar = HealthBar.get();
    if (!bar) return;
    // The bar may be a UI image or a mesh; the image is tried first. The colour is applied whether
    // the bar is being shown or hidden.
    if (auto* img = bar->GetComponent<ui::Image>()) img->color = HealthBarColor;
    else if (Renderer* r = bar->GetComponent<Renderer>()) r->material().SetColor(HealthBarColor);
    // It is the bar's parent that is switched, so a frame or background under the same parent
    // shows and hides with it. A bar without a parent only takes its colour.
    if (Transform* p = bar->transform().parent()) {
        HealthBarParent = &p->gameObject();
        p->gameObject().SetActive(active);
    }
}

}  // namespace rescate

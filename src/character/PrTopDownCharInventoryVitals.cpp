// The player's health, hits, temperature, damage flash and death, on the shared Vitals.
#include "character/PrTopDownCharInventory.h"

#include <algorithm>

#include "character/PrCharacterRagdoll.h"
#include "character/PrTopDownCharController.h"
#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "weapons/DamageLooks.h"
#include "weapons/TagsAndMessages.h"
#include "weapons/WeaponHud.h"

namespace rescate {

namespace {
// Takes damage, shows it and carries out death. Hits come in through TakeHit and wasting damage
// through ApplyDamagePassive; both lower the points through SetHealth, which keeps the bar and the
// number in step, and call Die when none are left. BulletPos and PlayerTeam should be called
// before the hit they belong to, because the splat, the ragdoll push and the frag message read
// what they stored.
const Name kDead("Dead");
constexpr float kDeathFXHeight = 0.05f;  // metres above the ground
}  // namespace

void PrTopDownCharInventory::PlayerTeam(int enTeam) {
    enemyTeam = enTeam;
    // The complement never equals the number itself: team 0 gives -1 and team 1 gives -2.
    if (enTeam == team) enemyTeam = ~enTeam;  // friendly fire credits no team
}

void PrTopDownCharInventory::SetNewSpeed(float speedFactor) {
    if (PrTopDownCharController* c = charController.get()) c->m_MoveSpeedSpecialModifier = speedFactor;
}

void PrTopDownCharInventory::SetHealth(int HealthInt) {
    vitals.health = HealthInt;
    if (GameObject* bar = HUDHealthBar.get()) {
        const int start = vitals.maxHealth;
        // A living character keeps a visible sliver: 5 of 100 points would be 0.05 but shows as
        // 0.1, while 50 shows as 0.5. At 1 point or less the bar is empty, and a start health of 0
        // must not divide.
        float x = HealthInt >= 2 && start != 0 ? math::Clamp(static_cast<float>(vitals.health) / start, 0.1f, 1.0f) : 0.0f;
        bar->transform().SetLocalScale(Vec3(x, 1, 1));
    }
    // A blow can take the points below zero; the text stops at 0.
    if (GameObject* t = HUDHealthText.get()) WeaponHud::SetNumber(*t, std::max(vitals.health, 0));
}

// Hits on a character with no points left are ignored, so a body cannot die twice this way.
void PrTopDownCharInventory::TakeHit(int damage, bool blood) {
    if (vitals.health < 1) return;
    SetHealth(vitals.health - damage);
    vitals.StartFlash();
    PlayClip(HurtSFX);
    Rumble(kHurtRumble);
    if (blood) looks.Splat(LastHitPos);
    if (vitals.Alive()) return;
    // The looks must know the size of the last blow before Die plays the death.
    looks.KillingBlow(damage);
    // A hit without blood is treated as a temperature death, which rules out the ragdoll push.
    Die(!blood);
}

// Wasting damage gives no flash, sound or rumble, unlike TakeHit.
void PrTopDownCharInventory::ApplyDamagePassive(int damage) {
    if (isDead) return;
    SetHealth(vitals.health - damage);
    if (vitals.Alive()) return;
    looks.LeaveSplat();  // a wasting death is never explosive
    Die(true);
}

void PrTopDownCharInventory::applyTemperatureDamage() {
    // 1 is the normal temperature; any departure from it, up or down, hurts.
    if (vitals.temperature != 1.0f) ApplyDamagePassive(vitals.temperatureDamage);
}

void PrTopDownCharInventory::DamageFlash(float dt) {
    if (!vitals.damaged || MeshRenderers.empty()) return;
    vitals.FadeFlash(dt, kFlashFade);
    DamageLooks::ShowFlash(MeshRenderers, vitals.damagedTimer);
    // The overlay gets half the flash's strength, so the view stays readable: a timer of 1 gives
    // an opacity of 0.5.
    SetImageColor(HUDDamageFullScreen.get(), Color(1, 1, 1, vitals.damagedTimer * 0.5f));
}

void PrTopDownCharInventory::UpdateTemperature(float dt) {
    if (!vitals.useTemperature) return;
    if (vitals.TickTemperature(dt)) {
        applyTemperatureDamage();
        // The tick may have killed the character, whose looks Die has then already settled.
        if (isDead) return;
    }
    looks.ShowTemperature(MeshRenderers, vitals);
}

// Makes the effects ahead of time, so that a hit or death can use ready instances. Death effects
// go under the shared blood parent rather than the character; the splat and temperature effects
// start on the body.
void PrTopDownCharInventory::PrepareEffects() {
    World& w = world();
    Transform& t = transform();
    DamageLooks& l = looks;
    if (l.useExplosiveDeath && l.explosiveDeathVFX)
        l.actualExplosiveDeathVFX =
            DamageLooks::Spawn(w, l.explosiveDeathVFX, t.position(), t.rotation(), &DamageLooks::BloodParent(w).transform(), true);
    if (l.deathVFX)
        l.actualDeathVFX = DamageLooks::Spawn(w, l.deathVFX, t.position(), t.rotation(), &DamageLooks::BloodParent(w).transform(), true);
    if (l.damageSplatVFX) l.actualSplatVFX = DamageLooks::Spawn(w, l.damageSplatVFX, t.position(), t.rotation(), &t, false);
    // Made on the body, then moved under the holder of burn and frost effects where there is one.
    auto temperatureFx = [&](const Ref<GameObject>& tmpl, Ref<GameObject>& out) {
        GameObject* fx = DamageLooks::Spawn(w, tmpl, t.position(), t.rotation(), &t, false);
        if (!fx) return;
        if (GameObject* p = l.BurnAndFrozenVFXParent.get()) fx->transform().SetParent(&p->transform(), true);
        // Stays hidden until the temperature calls for it.
        fx->SetActive(false);
        out = fx;
    };
    temperatureFx(l.frozenVFX, l.actualFrozenVFX);
    temperatureFx(l.burningVFX, l.actualBurningVFX);
}

// With a single point left, any hit of 1 or more kills, so the bar has nothing to show and its
// parent is hidden.
void PrTopDownCharInventory::ApplyOneShotHealth() {
    vitals.health = 1;
    if (GameObject* bar = HUDHealthBar.get())
        if (Transform* p = bar->transform().parent()) p->gameObject().SetActive(false);
}

void PrTopDownCharInventory::Die(bool temperatureDeath) {
    PrTopDownCharController* c = charController.get();
    DeactivateCompass();
    EnableArmIK(false);
    // Set before the messages below go out, so code they call already sees a dead player.
    isDead = true;
    if (Animator* a = charAnimator.get()) a->SetBool(kDead, true);
    if (c) c->m_isDead = true;
    SetLaser(false);
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetKinematic(true);
    CapsuleCollider* capsule = GetComponent<CapsuleCollider>();
    if (capsule) capsule->SetEnabled(false);
    // The tag goes before the enemies are told to look for players, so a search by tag passes this
    // one over.
    gameObject().SetTag(tags::Untagged());
    if (c && c->playerSelection) c->playerSelection->SetEnabled(false);
    DestroyHUD();

    if (useRagdollDeath && !temperatureDeath) {
        // BulletPos put the hit on the ground, so the push is applied 1.5 metres above it. Its
        // direction runs from the hit to the body, and its strength varies by a fifth either way.
        Vec3 pos = LastHitPos + Vec3(0, 1.5f, 0);
        Vec3 force = math::Normalized(transform().position() - LastHitPos) * ragdollForceFactor *
                     world().random().Range(0.8f, 1.2f);
        if (auto* ragdoll = GetComponent<PrCharacterRagdoll>()) ragdoll->SetForceToRagdoll(pos, force, looks.BurnAndFrozenVFXParent.get());
    }

    gameObject().SendMessageUpwards(msg::PlayerDied, playerNumber());
    gameObject().SendMessageUpwards(msg::NewFrag, enemyTeam);
    AIUpdatePlayerCount();

    looks.PlayDeath(world(), gameObject(), LastHitPos, temperatureDeath, kDeathFXHeight, particles_);
    AIUpdatePlayerCount();
    // The controller and capsule go last, because the steps above still use them.
    if (c) world().Destroy(c);
    if (capsule) world().Destroy(capsule);
}

void PrTopDownCharInventory::AIUpdatePlayerCount() {
    // The list kept from the last count, taken while in use: a count the messages start
    // meanwhile gets a list of its own.
    std::vector<GameObject*> enemies;
    enemies.swap(enemiesScratch_);
    enemies.clear();
    world().FindGameObjectsWithTag(tags::Enemy, enemies);
    for (GameObject* e : enemies) e->SendMessage(msg::FindPlayers);
    // Keeps the larger buffer, as a nested count may have returned its own in the meantime.
    if (enemies.capacity() > enemiesScratch_.capacity()) enemiesScratch_.swap(enemies);
}

// Drops the height: a hit at (3, 1.4, 5) is kept as (3, 0, 5).
void PrTopDownCharInventory::BulletPos(Vec3 p) { LastHitPos = Vec3(p.x, 0, p.z); }

void PrTopDownCharInventory::ApplyTempMod(float mod) { vitals.ChangeTemperature(mod); }

void PrTopDownCharInventory::ApplyDamage(int Damage) { TakeHit(Damage, true); }
void PrTopDownCharInventory::ApplyDamageNoVFX(int Damage) { TakeHit(Damage, false); }

// Borrows the damage flash without taking any points.
void PrTopDownCharInventory::SpawnTeleportFX() { vitals.StartFlash(); }

}  // namespace rescate

// Damage, temperature, the effect objects, death, and the debug text.
#include <cmath>
#include <cstdio>

#include "effects/PrDestroyTimer.h"
#include "enemies/EnemyBodyLink.h"
#include "enemies/PrEnemyAI.h"
#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "weapons/DamageLooks.h"
#include "weapons/PrWeapon.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

namespace {
const Name kHit{"Hit"};
const Name kType{"Type"};
const Name kSide{"Side"};
const Name kDead{"Dead"};

// The capsule the character moves with (not the trigger that hears noises).
CapsuleCollider* CharacterCollider(GameObject& go) {
    // The class test makes the cast valid, and components already destroyed are passed over. The
    // first match wins.
    for (Behaviour* b : go.behaviours())
        if (!b->destroyed() && b->classInfo().IsA(CapsuleCollider::StaticClass()))
            if (auto* c = static_cast<CapsuleCollider*>(b); !c->isTrigger()) return c;
    return nullptr;
}

// Whole-number display as the debug text shows it: half-way values go to the even number.
long RoundEven(float v) { return std::lrint(v); }

// Seven significant digits without trailing zeros, so 2.5 shows as 2.5.
std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}
}  // namespace

// --- effect objects at creation -----------------------------------------------------------------

void PrEnemyAI::PrepareEffects() {
    World& w = world();
    Transform& t = transform();
    EnemyBodyLink::AddRagdoll(gameObject());
    DamageLooks& l = looks;
    if (l.useExplosiveDeath)
        if (GameObject* fx = DamageLooks::Spawn(w, l.explosiveDeathVFX, t.position(), t.rotation(), nullptr, true)) {
            // Moved out from under the enemy to the common blood parent, so that it does not
            // depend on the enemy's own object.
            fx->transform().SetParent(&DamageLooks::BloodParent(w).transform());
            l.actualExplosiveDeathVFX = fx;
        }
    // This one stays a child of the enemy and moves with it.
    if (l.damageSplatVFX) l.actualSplatVFX = DamageLooks::Spawn(w, l.damageSplatVFX, t.position(), math::Identity, &t, false);
    // Hidden until a temperature step shows what applies: an enemy that feels no temperature
    // never shows frost or fire.
    Transform* vfxParent = l.BurnAndFrozenVFXParent ? &l.BurnAndFrozenVFXParent->transform() : &t;
    if (l.frozenVFX) l.actualFrozenVFX = DamageLooks::Spawn(w, l.frozenVFX, t.position(), math::Identity, vfxParent, true);
    if (l.burningVFX)
        l.actualBurningVFX = DamageLooks::Spawn(w, l.burningVFX, t.position(), math::Identity, vfxParent, true);
    if (l.deathVFX) {
        // Made at the template's own pose; placed when it plays.
        GameObject* fx = w.Instantiate(*l.deathVFX);
        fx->SetActive(false);
        fx->transform().SetParent(&DamageLooks::BloodParent(w).transform());
        l.actualDeathVFX = fx;
    }
}

// --- messages -----------------------------------------------------------------------------------

void PrEnemyAI::BulletPos(Vec3 BulletPosition) { LastHitPos = Vec3(BulletPosition.x, 0, BulletPosition.z); }

void PrEnemyAI::ApplyTempMod(float temperatureMod) { vitals.ChangeTemperature(temperatureMod); }

// The full reaction to a hit: animation, flash and senses come first, then the health, and death
// last. LastHitPos must already hold this hit's position, as BulletPos sets it, because the side,
// the splat and the death push all read it. Hits on the dead are ignored.
void PrEnemyAI::ApplyDamage(int damage) {
    if (actualState == Dead || dead) return;
    EnableArmIK(false);
    // A hit breaks off a melee attack; canAttack stays false until CanAttack or SetCanAttack
    // restores it.
    if (weapon && weapon->Type == PrWeapon::Melee) canAttack = false;
    Transform& t = transform();
    if (enemyAnimator) {
        // Side is 1 for a hit from the front and 0 from behind or exactly beside: a pod at the
        // origin facing +z and hit at z = 1 gives a dot product of 1, hence side 1.
        if (type == Pod) enemyAnimator->SetInteger(kSide, glm::dot(t.forward(), LastHitPos - t.position()) > 0 ? 1 : 0);
        enemyAnimator->SetTrigger(kHit);
        enemyAnimator->SetInteger(kType, world().random().Range(0, hitAnimsMaxTypes));
    }
    vitals.StartFlash();
    // A tower-defence enemy keeps its path when hit. The others drop it and think at once with the
    // hit as input, before the damage is taken off, so a deadly hit passes through here too.
    if (playerTransform && !towerDefenseAI) {
        if (agent) agent->ResetPath();
        CheckPlayerNoise(playerTransform->transform().position());
        Think(EnemySenses::OnHit(true));
    }
    // The result is held back so that the splat and the stop also happen on the hit that kills.
    const bool killed = vitals.Hurt(damage);
    looks.Splat(LastHitPos);
    if (stopIfGetHit && agent) agent->SetVelocity(Vec3(0));
    if (!killed) return;
    KillingBlow(damage, false);
}

void PrEnemyAI::ApplyDamageNoVFX(int damage) { PassiveHit(damage); }
void PrEnemyAI::ApplyDamagePassive(int damage) { PassiveHit(damage); }

// Takes health without the hit animation, the splat or a call to Think. A death by this way is
// passed on as a temperature death, whichever of the two messages brought it, so a soldier's
// ragdoll gets no push.
void PrEnemyAI::PassiveHit(int damage) {
    if (actualState == Dead || dead) return;
    if (!vitals.Hurt(damage)) return;
    KillingBlow(damage, true);
}

void PrEnemyAI::KillingBlow(int damage, bool temperatureDeath) {
    looks.KillingBlow(damage);
    Die(temperatureDeath);
}

// --- death --------------------------------------------------------------------------------------

void PrEnemyAI::Die(bool temperatureDeath) {
    World& w = world();
    Transform& t = transform();
    if (premio) w.Instantiate(*premio, t.position(), t.rotation());
    EnableArmIK(false);
    // Sent while the object still has its tag, so a receiver can tell what died; the tag goes
    // right after.
    gameObject().SendMessageUpwards(msg::EnemyDead);
    gameObject().SetTag(tags::Untagged());
    // Points from the body to the hit, so PodDestruction has to turn it round to push the body
    // away.
    const Vec3 hitDir = LastHitPos - t.position();
    if (explosionFX) {
        if (Transform* root = t.Find("Root")) w.Instantiate(*explosionFX, root->position(), math::Identity, root);
    }
    if (type == Soldier)
        SoldierDestruction(temperatureDeath);
    else
        PodDestruction(hitDir);
    // From here on ApplyDamage and PassiveHit return at once. Pods rely on this flag, as
    // PodDestruction never calls Think with the death.
    dead = true;
    // The fallen hold no side's target list: kept, it could never go back to be reused.
    shared_.reset();
}

void PrEnemyAI::SoldierDestruction(bool temperatureDeath) {
    World& w = world();
    Transform& t = transform();
    // Comes before the agent is removed below, so the death is handled while the enemy is still
    // whole.
    Think(EnemySenses::OnDeath());
    if (enemyAnimator) enemyAnimator->SetBool(kDead, true);
    // The upright capsule and its body must not block or push the ragdoll that takes over.
    if (CapsuleCollider* c = CharacterCollider(gameObject())) c->SetEnabled(false);
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetKinematic(true);
    if (agent) {
        w.Destroy(agent.get());
        // Cleared at once, so that code testing agent, such as StopMovement, leaves it alone from
        // now on.
        agent = nullptr;
    }
    if (useRagdollDeath) {
        EnemyBodyLink::ActivateRagdoll(gameObject());
        // Leads from the hit towards the body and grows with the distance between them. With the
        // hit one unit in front on z and a factor of 100, the z part lies between -80 and -120.
        ragdollForce = ((t.position() + Vec3(0, 1.5f, 0)) - (LastHitPos + Vec3(0, kEyeHeight, 0))) * ragdollForceFactor *
                       w.random().Range(0.8f, 1.2f);
        // A death by temperature has no shot behind it, and LastHitPos may be left from an earlier
        // one, so the ragdoll simply drops.
        if (!temperatureDeath)
            EnemyBodyLink::PushRagdoll(gameObject(), LastHitPos + Vec3(0, kEyeHeight, 0), ragdollForce,
                                       looks.BurnAndFrozenVFXParent.get());
    }
    looks.PlayDeath(w, gameObject(), LastHitPos, temperatureDeath, deathVFXHeightOffset, particles_);
}

// Hands the pod over from agent and animator to physics: the main body and capsule go, and the
// Root child's own sphere and rigidbody take their place.
void PrEnemyAI::PodDestruction(const Vec3& hitDir) {
    World& w = world();
    // Removed at the end of the frame: a death may come from inside a physics callback.
    if (Rigidbody* body = GetComponent<Rigidbody>()) w.Destroy(body);
    if (CapsuleCollider* c = CharacterCollider(gameObject())) {
        // Destroy acts only at the end of the frame; until then the capsule would still collide
        // with the Root sphere switched on below.
        c->SetEnabled(false);
        w.Destroy(c);
    }
    if (agent) {
        w.Destroy(agent.get());
        agent = nullptr;
    }
    // A running animator would write over the pose that physics gives Root.
    if (enemyAnimator) enemyAnimator->SetEnabled(false);
    if (Transform* root = transform().Find("Root")) {
        GameObject& r = root->gameObject();
        if (auto* sphere = r.GetComponent<SphereCollider>()) sphere->SetEnabled(true);
        if (auto* body = r.GetComponent<Rigidbody>()) {
            body->SetKinematic(false);
            // The minus sign turns the push away from the hit: a hitDir of (0, 0, 0.5) gives an
            // impulse of (0, 0, -5).
            body->AddForce(hitDir * -10.0f, ForceMode::Impulse);
        }
    }
    if (destroyOnDead)
        if (auto* timer = GetComponent<PrDestroyTimer>()) timer->SetEnabled(true);
    gameObject().SetName(gameObject().name() + "_DEAD");
}

// --- temperature and looks ----------------------------------------------------------------------

void PrEnemyAI::ApplyTemperature() {
    if (!vitals.useTemperature) return;
    // The tick says when damage is due. It is dealt before the tints are compared, so even the
    // step that kills still updates the looks.
    if (vitals.TickTemperature(world().time().deltaTime)) applyTemperatureDamage();
    // The tints follow the temperature; most bodies stay at the one they show.
    if (vitals.temperature == shownTemperature_) return;
    shownTemperature_ = vitals.temperature;
    looks.ShowTemperature(MeshRenderers, vitals);
}

void PrEnemyAI::applyTemperatureDamage() {
    // Exactly 1 is the neutral temperature and does no harm; both colder and hotter bodies take
    // the same damage.
    if (vitals.temperature != 1.0f) ApplyDamagePassive(vitals.temperatureDamage);
}

// Works only while a flash is running. The fade comes first, so the renderers show this frame's
// value.
void PrEnemyAI::UpdateRenderers() {
    if (!vitals.damaged || MeshRenderers.empty()) return;
    vitals.FadeFlash(world().time().deltaTime, kFlashFade);
    DamageLooks::ShowFlash(MeshRenderers, vitals.damagedTimer);
}

// --- debug text ---------------------------------------------------------------------------------

void PrEnemyAI::UpdateInput() {
    if (Input::Of(world()).GetKeyUp(Key::F1)) SwitchDebug();
}

void PrEnemyAI::SwitchDebug() {
    DebugOn = !DebugOn;
    if (DebugText) DebugText->SetEnabled(DebugOn);
}

// Builds the text anew on each call while the display is on. Timers are rounded to even at the
// half: 2.5 shows as 2 and 3.5 as 4.
void PrEnemyAI::SetDebug() {
    if (!DebugText || !DebugOn) return;
    std::string s = StateName(actualState);
    s += "\nAlarmed= " + std::to_string(RoundEven(actualAlarmedTimer));
    s += "\nForgetPlayer= " + std::to_string(RoundEven(actualforgetPlayerTimer));
    switch (actualState) {
        case Patrol:
        case FriendlyFollow: debugColor = Color(1, 1, 1, 1); break;
        case ChasingPlayer: debugColor = Color(0, 3, 0, 3); break;
        case AimingPlayer: debugColor = Color(2, 1.84f, 0.032f, 2); break;
        case Attacking: debugColor = Color(2, 0, 0, 2); break;
        case CheckingSound: debugColor = Color(0, 1, 1, 1); break;
        case Dead: debugColor = Color(0.5f, 0.5f, 0.5f, 1); break;
        // A state not listed keeps the colour of the one before.
        default: break;
    }
    // Friendly enemies add their target's distance and name and whether they can attack, or the
    // closest friend's distance when they have no target.
    if (friendlyAI) {
        if (GameObject* target = playerTransform.get()) {
            s += "\nEnemyDistance= " +
                 std::to_string(RoundEven(math::Distance(transform().position(), target->transform().position())));
            s += "\nactualEnemy= " + target->name();
            s += std::string("\nCanAttack= ") + (canAttack ? "True" : "False");
        } else {
            s += "\nFriendDistance= " + Number(closestFriendDistance);
        }
    }
    debugString = std::move(s);
    DebugText->text = debugString;
    DebugText->color = debugColor;
}

}  // namespace rescate

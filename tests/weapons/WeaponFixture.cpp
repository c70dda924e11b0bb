/*
 * Builds the world that weapon tests share and makes the test targets known to the weapon code.
 * SetUp registers the three target classes, then creates the soldier and an aim point; a test next
 * builds templates, changes their fields and passes one to Arm, which gives the soldier a copy.
 * Each template made here is noted in templates_, and TearDown destroys them through the world
 * that made them.
 */
#include "WeaponFixture.h"

#include "platform/core/Reflect.h"
#include "weapons/DamageTargets.h"
#include "weapons/TagsAndMessages.h"

namespace rescate::test {

RESCATE_REFLECT(TestCombatant) {
    r.field("team", &TestCombatant::team)
        .field("dead", &TestCombatant::dead)
        .field("damageFX", &TestCombatant::damageFX)
        .message<&TestCombatant::PlayerTeam>("PlayerTeam")
        .message<&TestCombatant::BulletPos>("BulletPos")
        .message<&TestCombatant::ApplyTempMod>("ApplyTempMod")
        .message<&TestCombatant::ApplyDamage>("ApplyDamage")
        .message<&TestCombatant::ApplyDamageNoVFX>("ApplyDamageNoVFX")
        .message<&TestCombatant::SetNewSpeed>("SetNewSpeed")
        .message<&TestCombatant::HitLanded>("HitLanded");
}
RESCATE_REFLECT(TestCharacter) {
    r.message<&TestCharacter::MakeNoise>("MakeNoise")
        .message<&TestCharacter::QuickReloadActive>("QuickReloadActive")
        .message<&TestCharacter::EndReload>("EndReload");
}
RESCATE_REFLECT(TestEnemy) {}
RESCATE_REFLECT(TestDestroyable) {}

namespace {
// Tells DamageTargets how to read team, dead state and damage effect from one class. The casts are
// unchecked, so cls has to be a class derived from TestCombatant, as the three in SetUp are.
void RegisterAs(const ClassInfo& cls, TargetKind kind) {
    TargetAccess a;
    a.cls = &cls;
    a.kind = kind;
    a.team = [](const Behaviour& b) { return static_cast<const TestCombatant&>(b).team; };
    a.dead = [](const Behaviour& b) { return static_cast<const TestCombatant&>(b).dead; };
    a.damageFX = [](const Behaviour& b) { return static_cast<const TestCombatant&>(b).damageFX.get(); };
    DamageTargets::Register(a);
}
}  // namespace

void WeaponWorld::SetUp() {
    RegisterAs(TestCharacter::StaticClass(), TargetKind::Character);
    RegisterAs(TestEnemy::StaticClass(), TargetKind::EnemyAI);
    RegisterAs(TestDestroyable::StaticClass(), TargetKind::Destroyable);
    Log::ClearCapture();
    soldier = world.CreateObject("Soldier");
    soldier->SetTag(tags::Player);
    owner = soldier->AddComponent<TestCharacter>();
    aim = world.CreateObject("AimPoint");
    aim->transform().SetPosition(Vec3(0, 0, 10));
}

void WeaponWorld::TearDown() {
    for (GameObject* t : templates_) world.DestroyTemplate(t);
}

GameObject* WeaponWorld::WeaponTemplate(PrWeapon*& weapon) {
    GameObject* w = world.CreateTemplate("Rifle");
    GameObject* muzzle = world.CreateTemplate("Muzzle", &w->transform());
    // The offset is local to the weapon, so the copy that Arm makes has its muzzle 0.5 m ahead.
    muzzle->transform().SetLocalPosition(Vec3(0, 0, 0.5f));
    weapon = w->AddComponent<PrWeapon>();
    weapon->ShootFXPos = muzzle;
    templates_.push_back(w);
    return w;
}

GameObject* WeaponWorld::BulletTemplate(PrBullet*& bullet) {
    GameObject* b = world.CreateTemplate("Bullet");
    b->SetTag(tags::Bullets);
    bullet = b->AddComponent<PrBullet>();
    templates_.push_back(b);
    return b;
}

GameObject* WeaponWorld::EffectTemplate(const std::string& name) {
    GameObject* e = world.CreateTemplate(name);
    templates_.push_back(e);
    return e;
}

PrWeapon* WeaponWorld::Arm(GameObject& weaponTemplate) {
    GameObject* w = world.Instantiate(weaponTemplate, &soldier->transform());
    auto* weapon = w->GetComponent<PrWeapon>();
    // Player and ShootTarget are objects of the scene, so they are set on the copy and not on the
    // template. A test can still change fields after this call, before the first frame starts the
    // weapon.
    weapon->Player = soldier;
    weapon->ShootTarget = aim;
    return weapon;
}

int WeaponWorld::CountActive(const std::string& prefix) const {
    int n = 0;
    // Null entries are passed over, and rfind with position 0 tests for a prefix.
    for (GameObject* go : world.objects())
        if (go && go->activeInHierarchy() && go->name().rfind(prefix, 0) == 0) ++n;
    return n;
}

}  // namespace rescate::test

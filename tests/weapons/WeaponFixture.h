#pragma once
// Small worlds for weapon and projectile tests: a soldier holding a weapon built as a
// template, and targets that record the messages they receive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "weapons/PrBullet.h"
#include "weapons/PrWeapon.h"

namespace rescate::test {

// A character, enemy or destroyable as the weapons see one; journals its damage messages.
class TestCombatant : public Behaviour {
    RESCATE_CLASS(TestCombatant, Behaviour)
public:
    int team = 0;
    bool dead = false;
    Ref<GameObject> damageFX;
    std::vector<std::string> journal;
    int damageTaken = 0;
    Vec3 lastBulletPos{0};
    float speedFactor = 1;
    int speedMessages = 0;

    void PlayerTeam(int t) { journal.push_back("PlayerTeam " + std::to_string(t)); }
    void BulletPos(Vec3 p) { journal.push_back("BulletPos"); lastBulletPos = p; }
    void ApplyTempMod(float) { journal.push_back("ApplyTempMod"); }
    void ApplyDamage(int d) { journal.push_back("ApplyDamage " + std::to_string(d)); damageTaken += d; }
    void ApplyDamageNoVFX(int d) { journal.push_back("ApplyDamageNoVFX " + std::to_string(d)); damageTaken += d; }
    void HitLanded(int d) { journal.push_back("HitLanded " + std::to_string(d)); }
    void SetNewSpeed(float f) {
        speedFactor = f;
        ++speedMessages;
    }
};
class TestCharacter : public TestCombatant {
    RESCATE_CLASS(TestCharacter, TestCombatant)
public:
    std::vector<std::string> notes;  // messages sent upwards by its weapon
    void MakeNoise(float) { notes.push_back("MakeNoise"); }
    void QuickReloadActive(bool) { notes.push_back("QuickReloadActive"); }
    void EndReload() { notes.push_back("EndReload"); }
};
class TestEnemy : public TestCombatant {
    RESCATE_CLASS(TestEnemy, TestCombatant)
};
class TestDestroyable : public TestCombatant {
    RESCATE_CLASS(TestDestroyable, TestCombatant)
};

class WeaponWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A template: a weapon object with a muzzle child pointing along +z.
    GameObject* WeaponTemplate(PrWeapon*& weapon);
    // A projectile template with PrBullet.
    GameObject* BulletTemplate(PrBullet*& bullet);
    // An empty template (an effect or decal).
    GameObject* EffectTemplate(const std::string& name);
    // The soldier at the origin facing +z, team 0, holding an instance of `weaponTemplate`.
    PrWeapon* Arm(GameObject& weaponTemplate);
    template <class T>
    T* Spawn(const char* name, Name tag, const Vec3& at, int team) {
        GameObject* go = world.CreateObject(name);
        go->SetTag(tag);
        go->transform().SetPosition(at);
        T* t = go->AddComponent<T>();
        t->team = team;
        return t;
    }
    void Frames(int n) { world.RunFrames(n, frame); }
    // Objects whose name starts with `prefix` and are active.
    int CountActive(const std::string& prefix) const;

    float frame = 1.0f / 16.0f;  // exact in binary, so timers add up exactly
    World world;
    GameObject* soldier = nullptr;
    TestCharacter* owner = nullptr;
    GameObject* aim = nullptr;

private:
    std::vector<GameObject*> templates_;
};

}  // namespace rescate::test

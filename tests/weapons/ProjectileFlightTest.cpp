/*
 * Flies projectiles through physics until they meet something or their fuse runs out, then checks
 * who was hurt and where things ended up. Launcher configures a template and arms a weapon with
 * it, so those projectiles come from the weapon's GameBullets, while the grenade is instantiated
 * by hand. Targets keep a journal of messages and a damage total to compare with.
 */
#include <gtest/gtest.h>

#include "WeaponFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "weapons/TagsAndMessages.h"

namespace rescate::test {
namespace {

class ProjectileFlight : public WeaponWorld {
protected:
    static constexpr int kProjectileLayer = 16;

    // A projectile template as the game's: tagged "Bullets", a body without gravity and a
    // small sphere on the projectile layer.
    GameObject* PhysicalBullet(PrBullet*& b) {
        GameObject* t = BulletTemplate(b);
        t->SetLayer(kProjectileLayer);
        t->AddComponent<Rigidbody>()->SetUseGravity(false);
        t->AddComponent<SphereCollider>()->SetRadius(0.1f);
        b->DefaultImpactFX = EffectTemplate("Impact");
        return t;
    }
    GameObject* Wall(const Vec3& center, const Vec3& size) {
        GameObject* w = world.CreateObject("Wall");
        w->transform().SetPosition(center);
        w->AddComponent<BoxCollider>()->SetSize(size);
        return w;
    }
    // Gravity is off so that the body stays where it was placed until something pushes it, which
    // lets a test read a push from its velocity.
    template <class T>
    T* Body(const char* name, Name tag, const Vec3& at, int team) {
        T* t = Spawn<T>(name, tag, at, team);
        t->gameObject().template AddComponent<Rigidbody>()->SetUseGravity(false);
        t->gameObject().template AddComponent<SphereCollider>()->SetRadius(0.4f);
        return t;
    }
    // configure gets the template's PrBullet and has to run before Arm, so that the projectiles
    // made for the weapon carry its settings. w belongs to the template; the weapon to fire is the
    // one returned.
    template <class F>
    PrWeapon* Launcher(F configure) {
        PrWeapon* w = nullptr;
        GameObject* t = WeaponTemplate(w);
        PrBullet* templ = nullptr;
        w->BulletPrefab = PhysicalBullet(templ);
        configure(*templ);
        w->Bullets = 4;
        PrWeapon* armed = Arm(*t);
        Frames(1);
        return armed;
    }
};

TEST_F(ProjectileFlight, StopsWithinTwoMetresOfAWallBeforeTouchingIt) {
    PrWeapon* w = Launcher([](PrBullet&) {});
    TestDestroyable* wall = Spawn<TestDestroyable>("Target", tags::Destroyable, Vec3(0, 0, 11), 1);
    wall->gameObject().AddComponent<BoxCollider>()->SetSize(Vec3(4, 4, 1));  // face at z = 10.5
    w->Shoot();
    // A pooled projectile is deactivated and not destroyed, so b can still be read after the hit.
    PrBullet* b = w->GameBullets[0]->GetComponent<PrBullet>();
    // The limit of 20 frames keeps a projectile that misses from hanging the test; the assertion
    // below then reports it.
    for (int i = 0; i < 20 && b->gameObject().activeSelf(); ++i) Frames(1);
    ASSERT_FALSE(b->gameObject().activeSelf());
    const float z = b->transform().position().z;
    // It must end between z = 8.5 and 10.5: the wall is found ahead of it and it stops where it
    // is, so its position and the hit point differ.
    EXPECT_GT(z, 10.5f - 2);
    EXPECT_LT(z, 10.5f);
    EXPECT_EQ(wall->journal, (std::vector<std::string>{"BulletPos", "ApplyTempMod", "ApplyDamage 20"}));
    EXPECT_EQ(wall->lastBulletPos, b->transform().position());  // its own position, not the hit point
    GameObject* impact = world.Find("Impact(Clone)");
    ASSERT_NE(impact, nullptr);
    EXPECT_NEAR(impact->transform().position().z, 10.5f, 1e-3f);  // the effect sits at the hit point
}

TEST_F(ProjectileFlight, RocketBlastHitsEveryFoeInRangeWithFullDamageAndSparesItsTeam) {
    PrWeapon* w = Launcher([](PrBullet& b) {
        b.RadialDamage = true;
        b.DamageRadius = 3;
    });
    // The wall has nothing that records damage and is there to set off the rocket at z = 10.5. The
    // foes stand 1.5 m to either side, clear of the path along x = 0.
    Wall(Vec3(0, 0, 11), Vec3(10, 4, 1));
    TestEnemy* a = Body<TestEnemy>("FoeA", tags::Enemy, Vec3(-1.5f, 0, 9.5f), 1);
    TestEnemy* b = Body<TestEnemy>("FoeB", tags::Enemy, Vec3(1.5f, 0, 9), 2);
    // About 2.5 m from the point of impact and so inside the 3 m radius, which leaves only its
    // team to spare it. Far is spared by distance instead.
    TestEnemy* mate = Body<TestEnemy>("Mate", tags::AIPlayer, Vec3(2.5f, 0, 10), 0);
    TestEnemy* far = Body<TestEnemy>("Far", tags::Enemy, Vec3(8, 0, 9.5f), 1);
    aim->transform().SetPosition(Vec3(0, 0, 10));
    w->Shoot();
    for (int i = 0; i < 20 && w->GameBullets[0]->activeSelf(); ++i) Frames(1);
    ASSERT_FALSE(w->GameBullets[0]->activeSelf());
    const std::vector<std::string> hit = {"PlayerTeam 0", "BulletPos", "ApplyTempMod", "ApplyDamage 20"};
    EXPECT_EQ(a->journal, hit);
    EXPECT_EQ(b->journal, hit);  // no falloff with distance
    EXPECT_TRUE(mate->journal.empty());
    EXPECT_TRUE(far->journal.empty());
    Frames(2);  // the pushes act in the next physics steps
    EXPECT_GT(math::Magnitude(a->GetComponent<Rigidbody>()->velocity()), 0.1f);
    EXPECT_GT(math::Magnitude(b->GetComponent<Rigidbody>()->velocity()), 0.1f);
    EXPECT_EQ(mate->GetComponent<Rigidbody>()->velocity(), Vec3(0));
}

TEST_F(ProjectileFlight, GrenadeBlastAndFriendlyFire) {
    for (bool friendly : {true, false}) {
        PrBullet* g = nullptr;
        GameObject* t = BulletTemplate(g);
        g->isGrenade = true;
        // Without pooling the grenade is destroyed outright, so the test watches it through a Ref
        // and leaves go alone after the explosion.
        g->usePooling = false;
        g->UsePhysicsToTranslate = true;  // lies where it is thrown
        g->explodeTimer = 0.2f;
        g->friendlyFire = friendly;
        g->Damage = 30;
        g->DamageRadius = 3;
        g->DefaultImpactFX = EffectTemplate("Boom");
        TestCharacter* thrower = Body<TestCharacter>("Thrower", tags::Player, Vec3(1, 0, 0), 0);
        TestCharacter* mate = Body<TestCharacter>("Mate", tags::Player, Vec3(-1, 0, 0), 0);
        TestCharacter* foe = Body<TestCharacter>("Foe", tags::Player, Vec3(0, 0, 1), 1);
        // Two colliders on one object: the blast counts colliders.
        TestEnemy* big = Body<TestEnemy>("Big", tags::Enemy, Vec3(0, 0, -1.5f), 1);
        big->gameObject().AddComponent<SphereCollider>()->SetCenter(Vec3(0, 0, -0.5f));
        GameObject* go = world.Instantiate(*t, Vec3(0, 0, 0), math::Identity);
        Ref<GameObject> grenade = go;
        // No weapon threw this one, so its team is set by hand to match the thrower and the mate.
        go->GetComponent<PrBullet>()->team = 0;
        // At 1/16 s a frame, three frames come to 0.1875 s, just under the 0.2 s fuse, and two
        // more take it past.
        Frames(3);
        EXPECT_EQ(thrower->damageTaken, 0);
        Frames(2);
        EXPECT_FALSE(grenade) << friendly;  // destroyed, never pooled
        EXPECT_EQ(thrower->damageTaken, friendly ? 30 : 0);
        EXPECT_EQ(mate->damageTaken, friendly ? 30 : 0);
        EXPECT_EQ(foe->damageTaken, 30);
        // Two colliders in range mean two hits of 30 on the same object.
        EXPECT_EQ(big->damageTaken, 60);
        GameObject* boom = world.Find("Boom(Clone)");
        ASSERT_NE(boom, nullptr);
        EXPECT_NEAR(boom->transform().position().y, 0.32f, 1e-5f);
        // The second pass looks up Boom(Clone) by name and expects fresh damage totals, so what
        // the first pass made has to go.
        for (TestCombatant* c : std::initializer_list<TestCombatant*>{thrower, mate, foe, big}) world.Destroy(&c->gameObject());
        world.Destroy(boom);
        Frames(1);
    }
}

}  // namespace
}  // namespace rescate::test

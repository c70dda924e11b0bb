/*
 * Checks what a projectile does when it strikes something or runs out of time: the messages its
 * target receives, the effects it leaves, and how it is made ready for reuse. Impacts are brought
 * about by calling DestroyBullet directly through Hit, so no physics contact is needed. Targets
 * record their messages in a journal that is compared whole, so a missing, extra or reordered
 * message fails. Two tests carry one projectile through ResetPooling to show that its state is
 * restored.
 */
#include <gtest/gtest.h>

#include "WeaponFixture.h"
#include "effects/PrDestroyTimer.h"
#include "weapons/TagsAndMessages.h"

namespace rescate::test {
namespace {

class BulletHit : public WeaponWorld {
protected:
    // A pooled projectile of team 0, already flying.
    PrBullet* Fired() {
        // BulletTemplate points b at the component on the template, so the effects are assigned
        // there before Instantiate copies them. Damage is set afterwards, on the live copy that is
        // returned.
        PrBullet* b = nullptr;
        GameObject* t = BulletTemplate(b);
        b->DefaultImpactFX = EffectTemplate("Impact");
        b->DefaultImpactDecal = EffectTemplate("Decal");
        GameObject* go = world.Instantiate(*t, Vec3(0, 1, 0), math::Identity);
        auto* bullet = go->GetComponent<PrBullet>();
        bullet->InitializePooling();
        bullet->Damage = 20;
        return bullet;
    }
    // Ends the flight as if it met a surface at z = 2 that faces back along -z. The tag is passed
    // separately from the object, so it is read from the target to keep the two in step.
    void Hit(PrBullet* b, TestCombatant* target) {
        b->DestroyBullet(Vec3(0, 0, -1), Vec3(0, 1, 2), &target->gameObject(), &target->gameObject(),
                         target->gameObject().tag());
    }
};

TEST_F(BulletHit, DirectHitsSendTheirMessagesInOrder) {
    struct Case {
        const char* what;
        Name tag;
        int kind;  // 0 character, 1 enemy, 2 destroyable
        int team;
        bool blood;
        std::vector<std::string> journal;
    } cases[] = {
        {"enemy", tags::Enemy, 1, 1, true, {"PlayerTeam 0", "BulletPos", "ApplyTempMod", "ApplyDamage 20"}},
        {"companion", tags::AIPlayer, 1, 2, false, {"PlayerTeam 0", "BulletPos", "ApplyTempMod", "ApplyDamageNoVFX 20"}},
        {"player", tags::Player, 0, 1, true, {"PlayerTeam 0", "BulletPos", "ApplyTempMod", "ApplyDamage 20"}},
        {"crate", tags::Destroyable, 2, 1, true, {"BulletPos", "ApplyTempMod", "ApplyDamage 20"}},
        {"same team", tags::Enemy, 1, 0, true, {}},
        {"untagged enemy", tags::Untagged(), 1, 1, true, {}},
        {"player tag on an enemy", tags::Player, 1, 1, true, {}},
    };
    // The last three rows expect an empty journal for different reasons: the target shares team 0
    // with the projectile, has no tag, or wears the player tag without being a character. The
    // projectile is still spent in each of them.
    for (const Case& c : cases) {
        PrBullet* b = Fired();
        b->generatesBloodDamage = c.blood;
        // The casts give the branches one common type, since the conditional operator does not
        // look for a shared base of unrelated pointer types.
        TestCombatant* t = c.kind == 0   ? static_cast<TestCombatant*>(Spawn<TestCharacter>("T", c.tag, Vec3(0, 1, 2), c.team))
                           : c.kind == 1 ? static_cast<TestCombatant*>(Spawn<TestEnemy>("T", c.tag, Vec3(0, 1, 2), c.team))
                                         : Spawn<TestDestroyable>("T", c.tag, Vec3(0, 1, 2), c.team);
        Hit(b, t);
        EXPECT_EQ(t->journal, c.journal) << c.what;
        EXPECT_TRUE(b->alreadyDestroyed);
        EXPECT_FALSE(b->gameObject().activeSelf()) << c.what;  // back in the pool
        world.Destroy(&t->gameObject());
        Frames(1);
    }
}

TEST_F(BulletHit, TheTargetsOwnEffectReplacesTheDefaultForOneLife) {
    PrBullet* b = Fired();
    TestEnemy* e = Spawn<TestEnemy>("E", tags::Enemy, Vec3(0, 1, 2), 1);
    e->damageFX = EffectTemplate("Blood");
    Hit(b, e);
    EXPECT_EQ(CountActive("Blood"), 1);
    EXPECT_EQ(CountActive("Impact"), 0);
    EXPECT_EQ(CountActive("Decal"), 0);  // never on a character or enemy
    // The first hit set alreadyDestroyed, and the reset has to clear it before the projectile can
    // strike again.
    b->ResetPooling();
    b->gameObject().SetActive(true);
    EXPECT_TRUE(b->UseDefaultImpactFX);
    EXPECT_FALSE(b->alreadyDestroyed);
    TestDestroyable* wall = Spawn<TestDestroyable>("Wall", tags::Untagged(), Vec3(0, 1, 2), 1);
    Hit(b, wall);
    EXPECT_EQ(CountActive("Impact"), 1);
    ASSERT_EQ(CountActive("Decal"), 1);
    GameObject* decal = world.Find("Wall/Decal(Clone)");
    ASSERT_NE(decal, nullptr);  // stuck to what was hit
    // Lifted 1 cm off the surface, facing along the normal.
    EXPECT_NEAR(math::Distance(decal->transform().position(), Vec3(0, 1, 1.99f)), 0, 1e-5f);
}

TEST_F(BulletHit, LifetimeOutLeavesNothingBehind) {
    PrBullet* b = Fired();
    b->timeToLive = 0.2f;
    b->BulletSpeed = 0;
    // A frame is 1/16 s, so three frames reach 0.1875 s, short of the 0.2 s limit, and the fourth
    // passes it at 0.25 s.
    Frames(3);
    EXPECT_TRUE(b->gameObject().activeSelf());
    Frames(1);
    EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_EQ(CountActive("Impact"), 0);
    EXPECT_EQ(CountActive("Decal"), 0);
}

TEST_F(BulletHit, SelfMovingProjectileAdvancesPerFrameAndAccelerates) {
    struct Case {
        float speed, accel, after;
    } cases[] = {{1, 0, 1}, {1, 16, 2}, {0.01f, 16, 0.01f}};
    // At 1/16 s a frame, an acceleration of 16 adds 1, so speed 1 becomes 2 and the projectile
    // moves the full 2 in that same frame: the speed is raised before the move. A speed of 0.01
    // stays as it is despite the acceleration.
    for (const Case& c : cases) {
        PrBullet* b = Fired();
        b->BulletSpeed = c.speed;
        b->BulletAccel = c.accel;
        Frames(1);
        EXPECT_FLOAT_EQ(b->BulletSpeed, c.after);
        EXPECT_NEAR(b->transform().position().z, c.after, 1e-5f);  // metres per frame, not per second
        EXPECT_EQ(b->fwd, math::Forward);
        world.Destroy(&b->gameObject());
        Frames(1);
    }
}

TEST_F(BulletHit, DetachedPiecesStayBehindAndComeBackOnReuse) {
    PrBullet* b = nullptr;
    GameObject* t = BulletTemplate(b);
    GameObject* trail = world.CreateTemplate("Trail", &t->transform());
    trail->transform().SetLocalPosition(Vec3(0, 0, -0.3f));
    b->DetachOnDie = {trail};
    GameObject* pool = world.CreateObject("Pool");
    GameObject* go = world.Instantiate(*t, Vec3(0, 1, 0), math::Identity, &pool->transform());
    auto* bullet = go->GetComponent<PrBullet>();
    bullet->InitializePooling();
    // Read from the live copy, because the piece followed from here on must be its own child and
    // not the template's trail.
    GameObject* piece = bullet->DetachOnDie[0].get();
    ASSERT_NE(piece->GetComponent<PrDestroyTimer>(), nullptr);
    // The timer has to stay off while the piece is attached, or it would count down during the
    // flight.
    EXPECT_FALSE(piece->GetComponent<PrDestroyTimer>()->enabled());
    TestDestroyable* wall = Spawn<TestDestroyable>("Wall", tags::Untagged(), Vec3(0, 1, 2), 1);
    Hit(bullet, wall);
    // The piece is handed to the projectile's parent, keeps its place in the world and starts a 10
    // s countdown of its own.
    EXPECT_EQ(piece->transform().parent(), &pool->transform());
    EXPECT_NEAR(piece->transform().position().z, -0.3f, 1e-5f);
    EXPECT_TRUE(piece->GetComponent<PrDestroyTimer>()->enabled());
    EXPECT_FLOAT_EQ(piece->GetComponent<PrDestroyTimer>()->DestroyTime, 10);
    // Moving the projectile first makes a piece that merely kept its world position fail the check
    // on its local one.
    bullet->transform().SetPosition(Vec3(5, 0, 0));
    bullet->ResetPooling();
    EXPECT_EQ(piece->transform().parent(), &bullet->transform());
    EXPECT_EQ(piece->transform().localPosition(), Vec3(0, 0, -0.3f));
    EXPECT_FALSE(piece->GetComponent<PrDestroyTimer>()->enabled());
}

}  // namespace
}  // namespace rescate::test

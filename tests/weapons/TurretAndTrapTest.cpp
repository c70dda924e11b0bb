/*
 * Places turrets and traps at the origin, moves kinematic targets in and out of their reach, and
 * checks state, ammunition and damage after a fixed number of frames. Turret and Trap each build a
 * template, instantiate it and discard it, so the tests work on a live copy. Targets are moved by
 * setting their transform, and frames must run after a move before the turret or trap can respond
 * to it.
 */
#include <gtest/gtest.h>

#include "WeaponFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "weapons/PrTraps.h"
#include "weapons/PrTurret.h"
#include "weapons/TagsAndMessages.h"

namespace rescate::test {
namespace {

class Sentries : public WeaponWorld {
protected:
    // A body the physics sees: a kinematic capsule 1.8 m tall, moved by its transform.
    template <class T>
    T* Walker(const char* name, Name tag, const Vec3& at, int team) {
        T* t = Spawn<T>(name, tag, at, team);
        GameObject& go = t->gameObject();
        go.AddComponent<Rigidbody>()->SetKinematic(true);
        auto* capsule = go.AddComponent<CapsuleCollider>();
        // Raises the capsule by half its height, so the object's position is at the feet.
        capsule->SetCenter(Vec3(0, 0.9f, 0));
        return t;
    }
    GameObject* Wall(const Vec3& center, const Vec3& size) {
        GameObject* w = world.CreateObject("Wall");
        w->transform().SetPosition(center);
        w->AddComponent<BoxCollider>()->SetSize(size);
        return w;
    }
    // A turret at the origin facing +z that attacks players, with a slot at 1.6 m.
    PrTurret* Turret() {
        PrWeapon* w = nullptr;
        GameObject* gun = WeaponTemplate(w);
        PrBullet* b = nullptr;
        w->BulletPrefab = BulletTemplate(b);
        w->Clips = -1;
        GameObject* t = world.CreateTemplate("Turret");
        t->AddComponent<SphereCollider>()->SetTrigger(true);
        GameObject* slot = world.CreateTemplate("Slot", &t->transform());
        slot->transform().SetLocalPosition(Vec3(0, 1.6f, 0));
        GameObject* marker = world.CreateTemplate("Target", &t->transform());
        auto* turret = t->AddComponent<PrTurret>();
        turret->weaponSlot = slot;
        turret->weapon = gun;
        turret->Target = marker;
        turret->attackPlayers = true;
        turret->attackEnemies = false;
        turret->clipSize = 100;
        GameObject* made = world.Instantiate(*t);
        world.DestroyTemplate(t);
        // Gives the turret a frame to set itself up before a test reads weaponComp or its state.
        Frames(1);
        return made->GetComponent<PrTurret>();
    }
    // DeltaAngle brings the yaw into -180 to 180, so a turn to the left reads as negative: 350
    // becomes -10.
    float SlotHeading(PrTurret* t) { return math::DeltaAngle(0, math::EulerAngles(t->weaponSlot->transform().rotation()).y); }
};

TEST_F(Sentries, TurretChasesOnlyWhatItSeesInsideItsAngleAndRange) {
    // The first two rows bracket the edge of view between 30 and 33 degrees. A row that chases
    // needs a bearing well to the right, because the slot's heading is then expected to exceed 5
    // degrees.
    struct Case {
        const char* what;
        float bearing;   // degrees off the turret's forward
        float distance;  // metres
        bool wall;
        bool chases;
    } cases[] = {
        {"30 degrees", 30, 6, false, true},
        {"33 degrees", 33, 6, false, false},
        {"behind a wall", 0, 6, true, false},
        {"beyond the zone", 0, 10.5f, false, false},
    };
    for (const Case& c : cases) {
        PrTurret* t = Turret();
        EXPECT_EQ(t->weaponComp->team, 1);
        const float rad = glm::radians(c.bearing);
        // The aim point 1.6 m up is level with the slot, so the bearing is the angle seen.
        auto* p = Walker<TestCharacter>("P", tags::Player, Vec3(std::sin(rad), 0, std::cos(rad)) * c.distance, 0);
        // The wall stands halfway, at z = 3, and is 3 m high, so it cuts the line of sight from
        // the slot at 1.6 m.
        GameObject* wall = c.wall ? Wall(Vec3(0, 1.5f, 3), Vec3(4, 3, 0.2f)) : nullptr;
        // Sixteen frames are one second, enough to turn visibly and to get past the half-second
        // wait before the first shot.
        Frames(16);
        EXPECT_EQ(t->actualState == PrTurret::ChasingTarget, c.chases) << c.what;
        if (c.chases) {
            EXPECT_GT(SlotHeading(t), 5.0f) << c.what;  // turning towards it
            EXPECT_LT(t->weaponComp->ActualBullets, 10) << c.what;  // and firing
        } else {
            EXPECT_NEAR(SlotHeading(t), 0.0f, 1e-3f) << c.what;
            EXPECT_EQ(t->weaponComp->ActualBullets, 10) << c.what;
        }
        world.Destroy(&t->gameObject());
        world.Destroy(&p->gameObject());
        if (wall) world.Destroy(wall);
        Frames(1);
    }
}

TEST_F(Sentries, TurretFiresAtItsRateAimsAtTheNearerAndReturnsToRestWhenTheTargetLeaves) {
    PrTurret* t = Turret();
    auto* far = Walker<TestCharacter>("Far", tags::Player, Vec3(2, 0, 8), 0);
    auto* near = Walker<TestCharacter>("Near", tags::Player, Vec3(-2, 0, 4), 0);
    Frames(1);
    EXPECT_EQ(t->actualState, PrTurret::ChasingTarget);
    EXPECT_EQ(t->Target->transform().position(), near->transform().position());
    // 0.5 s between shots plus a frame: the first after about half a second, then steadily.
    int shots = 0;
    // Adds up the drop in ammunition frame by frame. At 1/16 s a frame, 0.5 s plus one frame is
    // nine frames, so three shots fit into 32. That is well short of the ten rounds it starts
    // with, so no reload disturbs the sum.
    for (int i = 0; i < 32; ++i) {
        const int before = t->weaponComp->ActualBullets;
        Frames(1);
        shots += before - t->weaponComp->ActualBullets;
    }
    EXPECT_EQ(shots, 3);
    EXPECT_LT(SlotHeading(t), -5.0f);
    // With this target gone and the other 30 m away, the turret has nobody left and must empty its
    // list and go idle.
    world.Destroy(&far->gameObject());
    near->transform().SetPosition(Vec3(0, 0, 30));
    Frames(2);
    EXPECT_EQ(t->actualState, PrTurret::Idle);
    EXPECT_TRUE(t->playerGO.empty());
    // Three seconds for the slot to swing back to within half a degree of rest.
    Frames(48);
    EXPECT_NEAR(SlotHeading(t), 0.0f, 0.5f);
}

TEST_F(Sentries, TurretStopsAtItsTimeLimitAndDiesWhenShotIfDestroyable) {
    PrTurret* t = Turret();
    t->timeLimit = 1;
    Frames(17);
    EXPECT_FALSE(t->isActive);
    // In plain view at 5 m, so only the time limit, passed after 17 frames or 1.0625 s, keeps the
    // turret idle.
    Walker<TestCharacter>("P", tags::Player, Vec3(0, 0, 5), 0);
    Frames(16);
    EXPECT_EQ(t->actualState, PrTurret::Idle);

    PrTurret* tough = Turret();
    tough->ApplyDamage(500);
    EXPECT_NE(tough->actualState, PrTurret::Dead);  // not destroyable by default
    tough->destroyable = true;
    tough->health = 30;
    // A projectile goes by the tag when it decides whether its target gets damage messages, so the
    // tag must be set before the shot. Health equals the hit's damage of 30, so the turret dies at
    // exactly zero.
    tough->gameObject().SetTag(tags::Destroyable);
    tough->gameObject().AddComponent<BoxCollider>()->SetSize(Vec3(1));
    PrBullet* b = nullptr;
    GameObject* bt = BulletTemplate(b);
    GameObject* shot = world.Instantiate(*bt, Vec3(0, 0.5f, -3), math::Identity);
    auto* bullet = shot->GetComponent<PrBullet>();
    bullet->Damage = 30;
    bullet->DestroyBullet(Vec3(0, 0, -1), Vec3(0, 0.5f, -0.5f), &tough->gameObject(), &tough->gameObject(),
                          tags::Destroyable);
    EXPECT_EQ(tough->actualState, PrTurret::Dead);
    EXPECT_FALSE(tough->isActive);
    EXPECT_FALSE(tough->weaponGO->activeSelf());
}

class Traps : public Sentries {
protected:
    // slow is the factor put on a target's speed, and 1 leaves it unchanged. The box reaches 2 m
    // to each side of the origin and from the ground up to 2 m, so a target at z = 10 is outside.
    PrTraps* Trap(PrTraps::Traps type, float slow) {
        GameObject* t = world.CreateTemplate("Trap");
        t->AddComponent<BoxCollider>()->SetSize(Vec3(4, 2, 4));
        t->GetComponent<BoxCollider>()->SetTrigger(true);
        t->GetComponent<BoxCollider>()->SetCenter(Vec3(0, 1, 0));
        auto* trap = t->AddComponent<PrTraps>();
        trap->TrapType = type;
        trap->movSpeedFactor = slow;
        trap->affectEnemys = true;
        trap->vfxPrefab = EffectTemplate("TrapFX");
        trap->useTargetTransform = true;
        GameObject* made = world.Instantiate(*t, Vec3(0), math::Identity);
        world.DestroyTemplate(t);
        return made->GetComponent<PrTraps>();
    }
};

TEST_F(Traps, AnAreaTrapHurtsOncePerIntervalWhileInsideAndSlowsOnlyThen) {
    struct Case {
        float slow;
        int speedMessages;
    } cases[] = {{0.5f, 2}, {1, 0}};
    // With a factor of 0.5 the target is told twice, once on entering and once on leaving to
    // restore 1. With a factor of 1 no message is sent.
    for (const Case& c : cases) {
        PrTraps* trap = Trap(PrTraps::AreaDamage, c.slow);
        auto* p = Walker<TestCharacter>("P", tags::Player, Vec3(0, 0, 10), 0);
        Frames(1);
        p->transform().SetPosition(Vec3(0));
        Frames(1);  // in: the first tick 0.1 s after
        EXPECT_EQ(p->speedFactor, c.slow == 1 ? 1.0f : 0.5f);
        EXPECT_EQ(p->damageTaken, 0);
        // Two more frames make 0.125 s and pass the 0.1 s delay of the first tick; the sixteen
        // after them add one second and one more tick.
        Frames(2);
        EXPECT_EQ(p->damageTaken, 10) << c.slow;
        EXPECT_EQ(CountActive("TrapFX"), 1);
        Frames(16);
        EXPECT_EQ(p->damageTaken, 20) << c.slow;
        p->transform().SetPosition(Vec3(0, 0, 10));
        Frames(40);
        EXPECT_EQ(p->damageTaken, 20) << c.slow;  // none once out
        EXPECT_EQ(p->speedFactor, 1.0f);
        EXPECT_EQ(p->speedMessages, c.speedMessages) << c.slow;
        world.Destroy(&trap->gameObject());
        world.Destroy(&p->gameObject());
        Frames(1);
    }
}

TEST_F(Traps, AMineHurtsEveryoneInsideOnceAndNeverAgain) {
    PrTraps* mine = Trap(PrTraps::Explosive, 1);
    // Both stand inside from the start, so the mine has to go off for targets that did not walk
    // in.
    auto* a = Walker<TestCharacter>("A", tags::Player, Vec3(0.5f, 0, 0), 0);
    auto* e = Walker<TestEnemy>("E", tags::Enemy, Vec3(-0.5f, 0, 0), 1);
    Frames(40);
    EXPECT_EQ(a->damageTaken, 10);
    EXPECT_EQ(e->damageTaken, 10);
    EXPECT_FALSE(mine->gameObject().activeSelf());
    // Leaving and coming back would count as a new entry for a mine that was still at work.
    a->transform().SetPosition(Vec3(0, 0, 10));
    Frames(2);
    a->transform().SetPosition(Vec3(0));
    Frames(40);
    EXPECT_EQ(a->damageTaken, 10);
}

}  // namespace
}  // namespace rescate::test

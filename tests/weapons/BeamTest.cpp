/*
 * Fires laser weapons in a small world and checks where the beam ends, whom it hurts and how it
 * fades, then does the same for the marks that effects leave on floors and walls. The scenes are
 * built from boxes, so each expected point follows from a position and half a size. Weapons and
 * effects are made as templates first and then armed or instantiated, and frames are stepped
 * wherever an effect needs time to act.
 */
#include <gtest/gtest.h>

#include "WeaponFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "weapons/PrBloodSplatter.h"
#include "weapons/PrDecalCreator.h"
#include "weapons/PrWeaponLaserBeam.h"
#include "weapons/TagsAndMessages.h"

namespace rescate::test {
namespace {

// Adds the laser set-up to the weapon world. The weapon must be configured on its template before
// Arm, because the tests use the armed weapon that Arm returns.
class Beam : public WeaponWorld {
protected:
    // A laser of two beams per shot, each shown for half a second.
    PrWeapon* Laser() {
        PrWeapon* w = nullptr;
        GameObject* t = WeaponTemplate(w);
        w->WeaponName = "Laser";
        w->Type = PrWeapon::Laser;
        w->laserLiveTime = 0.5f;
        w->laserWidthFactor = 2;
        GameObject* beam = EffectTemplate("Beam");
        beam->AddComponent<LineRenderer>();
        beam->AddComponent<PrWeaponLaserBeam>();
        w->laserBeamPrefab = beam;
        w->laserHitVFX = EffectTemplate("LaserHit");
        PrWeapon* armed = Arm(*t);
        Frames(1);
        return armed;
    }
    GameObject* Solid(const char* name, Name tag, const Vec3& at) {
        GameObject* go = world.CreateObject(name);
        go->SetTag(tag);
        go->transform().SetPosition(at);
        go->AddComponent<BoxCollider>()->SetSize(Vec3(2, 2, 1));
        return go;
    }
    // The beam component sits on the weapon's own beam object, so a test can follow the same one
    // from shot to shot.
    PrWeaponLaserBeam* FirstBeam(PrWeapon* w) { return w->actualBeams[0]->GetComponent<PrWeaponLaserBeam>(); }
};

// A shot is two beams but must hurt its target once, so the journal of the first case has a single
// ApplyDamage.
TEST_F(Beam, EndsAtTheFirstHitOrAboveTheAimPointAndHurtsOncePerShot) {
    struct Case {
        const char* what;
        bool wall;         // a plain wall at z = 4 in front of the target
        int targetTeam;
        // The near face of the box that stops the beam: the target at z = 6 is 1 deep and ends it
        // at 5.5, the wall at z = 4 ends it at 3.5. A team-mate stops the beam as well but
        // receives no messages.
        Vec3 end;
        std::vector<std::string> journal;
    } cases[] = {
        {"enemy", false, 1, {0, 1, 5.5f}, {"PlayerTeam 0", "BulletPos", "ApplyTempMod", "ApplyDamage 20"}},
        {"behind a wall", true, 1, {0, 1, 3.5f}, {}},
        {"team-mate", false, 0, {0, 1, 5.5f}, {}},
    };
    for (const Case& c : cases) {
        PrWeapon* w = Laser();
        TestEnemy* e = Spawn<TestEnemy>("Target", tags::Enemy, Vec3(0, 1, 6), c.targetTeam);
        e->gameObject().AddComponent<BoxCollider>()->SetSize(Vec3(2, 2, 1));
        GameObject* wall = c.wall ? Solid("Wall", tags::Untagged(), Vec3(0, 1, 4)) : nullptr;
        w->transform().SetPosition(Vec3(0, 1, -0.5f));  // muzzle at (0, 1, 0), aimed along +z
        aim->transform().SetPosition(Vec3(0, 1, 10));
        w->Shoot();
        LineRenderer* line = FirstBeam(w)->actualLine.get();
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->enabled()) << c.what;
        EXPECT_NEAR(math::Distance(line->GetPosition(0), Vec3(0, 1, 0)), 0, 1e-4f) << c.what;
        EXPECT_NEAR(math::Distance(line->GetPosition(1), c.end), 0, 1e-4f) << c.what;
        EXPECT_EQ(e->journal, c.journal) << c.what;
        EXPECT_EQ(CountActive("Laser_Beam_Hit_0"), 1) << c.what;
        // Clears the scene, so that no box of this case can stop the beam of the next one.
        world.Destroy(&w->gameObject());
        world.Destroy(&e->gameObject());
        if (wall) world.Destroy(wall);
        Frames(1);
    }
    // Nothing in the way: 1.2 m above the aim point.
    PrWeapon* w = Laser();
    // The aim point is still at (0, 1, 10) from the loop, so the beam ends at 1 + 1.2 = 2.2 in
    // height.
    w->Shoot();
    EXPECT_NEAR(math::Distance(FirstBeam(w)->actualLine->GetPosition(1), Vec3(0, 2.2f, 10)), 0, 1e-4f);
}

TEST_F(Beam, FadesAlongItsCurveToNothingAtItsLiveTimeEveryShot) {
    PrWeapon* w = Laser();
    PrWeaponLaserBeam* beam = FirstBeam(w);
    LineRenderer* line = beam->actualLine.get();
    EXPECT_FLOAT_EQ(line->startWidth, 1.0f);  // 0.5 x the width factor 2
    // The second shot goes through the same steps as the first, which shows that the beam starts
    // afresh and keeps nothing of the earlier fade.
    for (int shot = 0; shot < 2; ++shot) {
        // The test watches the first beam alone, so the counter goes back to 0 before each shot.
        w->ActualGameBullet = 0;
        w->Shoot();
        EXPECT_EQ(beam->timeToLive, 0.5f);
        EXPECT_EQ(beam->curveTime, 0.0f);
        // A frame here is a sixteenth of a second, so 4 of them are half of the 0.5 s live time
        // and 8 are all of it.
        Frames(4);  // a quarter second: half faded
        EXPECT_NEAR(beam->actualintensity, 0.5f, 1e-5f) << shot;
        EXPECT_NEAR(line->startColor.a, 0.5f, 1e-5f) << shot;
        Frames(4);
        EXPECT_NEAR(beam->actualintensity, 0.0f, 1e-5f) << shot;
        // At its live time the beam is fully faded but still enabled. It takes one more frame to
        // switch the line off and restore its colour.
        EXPECT_TRUE(line->enabled());
        Frames(1);
        EXPECT_FALSE(line->enabled()) << shot;
        EXPECT_FALSE(beam->isActive);
        EXPECT_EQ(line->startColor, beam->startColor);  // back to full colour for the next shot
    }
}

TEST_F(Beam, TheTargetsOwnEffectReplacesTheImpact) {
    PrWeapon* w = Laser();
    TestEnemy* e = Spawn<TestEnemy>("Target", tags::Enemy, Vec3(0, 1, 6), 1);
    e->gameObject().AddComponent<BoxCollider>()->SetSize(Vec3(2, 2, 1));
    e->damageFX = EffectTemplate("Blood");
    w->transform().SetPosition(Vec3(0, 1, -0.5f));
    aim->transform().SetPosition(Vec3(0, 1, 10));
    w->Shoot();
    // One effect for the whole shot, although it is made of two beams.
    EXPECT_EQ(CountActive("Blood"), 1);
    EXPECT_EQ(CountActive("Laser_Beam_Hit_"), 0);
}

TEST_F(Beam, LongLineSetsItsTile) {
    GameObject* go = world.CreateObject("B");
    auto* line = go->AddComponent<LineRenderer>();
    // The line needs a material before SetPositions, because the tile value is written into it.
    // The tile equals the length of the line, 7 here.
    line->materials.push_back(Material(ShaderKind::Beam));
    auto* beam = go->AddComponent<PrWeaponLaserBeam>();
    beam->SetPositions(Vec3(0), Vec3(0, 0, 7));
    EXPECT_FLOAT_EQ(line->material().GetFloat(Name("_Tile")), 7.0f);
}

// A floor and a template that drops a pool decal where it is instantiated, with the cap set to 3
// so that a few drops are enough to pass it.
class Decals : public WeaponWorld {
protected:
    GameObject* creator_ = nullptr;
    void SetUp() override {
        WeaponWorld::SetUp();
        GameObject* floor = world.CreateObject("Floor");
        floor->AddComponent<BoxCollider>()->SetSize(Vec3(40, 1, 40));  // top at y = 0.5
        creator_ = EffectTemplate("Scorch");
        auto* c = creator_->AddComponent<PrDecalCreator>();
        c->DecalMesh = EffectTemplate("Pool");
        c->maxDecals = 3;
    }
};

TEST_F(Decals, LieOnTheFloorBelowAndTheOldestGivesWayBeyondTheCap) {
    // The floor reaches from -20 to 20 in z, so a drop at z = 60 finds nothing below it and must
    // leave no decal.
    world.Instantiate(*creator_, Vec3(0, 20, 60), math::Identity);  // over nothing
    Frames(1);
    EXPECT_EQ(CountActive("Pool"), 0);
    std::vector<Ref<GameObject>> made;
    for (int i = 0; i < 5; ++i) {
        world.Instantiate(*creator_, Vec3(static_cast<float>(i), 2, 0), math::Identity);
        Frames(1);
        GameObject* last = nullptr;
        // Takes the last active pool in the world's object list as the one just made. The list can
        // hold null entries, hence the check on go.
        for (GameObject* go : world.objects())
            if (go && go->name() == "Pool(Clone)" && go->activeInHierarchy()) last = go;
        ASSERT_NE(last, nullptr);
        // A pool that was already recorded isn't added again, so the size of 5 below proves that
        // each drop made a new one.
        if (made.empty() || made.back().get() != last) made.emplace_back(last);
    }
    ASSERT_EQ(made.size(), 5u);
    // Five drops with a cap of 3 leave the last three. The references to the first two turn empty
    // because those objects are gone, not just hidden.
    EXPECT_EQ(PrDecalCreator::AliveDecals(world), 3);
    EXPECT_FALSE(made[0]);
    EXPECT_FALSE(made[1]);
    GameObject* newest = made[4].get();
    ASSERT_NE(newest, nullptr);
    EXPECT_NEAR(newest->transform().position().y, 0.55f, 1e-4f);  // 5 cm above the floor
    // The decal becomes a child of the surface it lies on, so it would move along with it.
    EXPECT_EQ(newest->transform().parent()->gameObject().name(), "Floor");
    EXPECT_GE(newest->transform().localScale().x, 1.0f);
    EXPECT_LE(newest->transform().localScale().x, 2.0f);
}

// Sends Splat to a fresh copy in front of a wall, in front of an enemy and in the open, and counts
// the particles left behind.
TEST_F(WeaponWorld, BloodSplatsStickBehindTheVictimNeverOnBodiesOrNowhere) {
    GameObject* splat = EffectTemplate("Splat");
    auto* splatter = splat->AddComponent<PrBloodSplatter>();
    splatter->splatLayers = 1;
    GameObject* marks = world.CreateTemplate("Marks", &splat->transform());
    auto* ps = marks->AddComponent<ParticleSystem>();
    ps->simulationSpace = ParticleSpace::World;
    // With no start on awake and no rate over time, any particle counted below must come from the
    // Splat message. The long lifetime keeps them from running out.
    ps->playOnAwake = false;
    ps->rateOverTime = 0;
    ps->startLifetime = 100;
    struct Case {
        const char* what;
        Name wallTag;
        bool wall;
        bool marks;
    } cases[] = {{"wall", tags::Untagged(), true, true}, {"enemy behind", tags::Enemy, true, false},
                 {"open ground", tags::Untagged(), false, false}};
    for (const Case& c : cases) {
        GameObject* wall = nullptr;
        if (c.wall) {
            wall = world.CreateObject("Wall");
            wall->SetTag(c.wallTag);
            wall->transform().SetPosition(Vec3(0, 0, -3));  // behind a victim facing +z
            // Large enough that marks spread sideways would still meet it.
            wall->AddComponent<BoxCollider>()->SetSize(Vec3(30, 30, 1));
        }
        GameObject* s = world.Instantiate(*splat, Vec3(0), math::Identity);
        s->SendMessage(Name("Splat"));
        // The marks system belongs to a child of the copy. Passing true finds it even if that
        // child is inactive.
        auto* sys = s->GetComponentInChildren<ParticleSystem>(true);
        if (c.marks) {
            EXPECT_GT(sys->particleCount(), 0) << c.what;
            EXPECT_LE(sys->particleCount(), 5) << c.what;
            // The wall at z = -3 is 1 deep, so its near face is at -2.5, and the marks sit 0.025
            // in front of it.
            EXPECT_NEAR(sys->transform().position().z, -2.5f + 0.025f, 1e-4f) << c.what;
        } else {
            EXPECT_EQ(sys->particleCount(), 0) << c.what;
        }
        // The copy and the wall go before the next case, so that the open ground really is open.
        world.Destroy(s);
        if (wall) world.Destroy(wall);
        Frames(1);
    }
}

}  // namespace
}  // namespace rescate::test

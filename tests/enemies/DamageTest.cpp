// Damage, hit reactions, temperature ticks and looks, deaths and the dead body.
#include "EnemyFixture.h"

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/TextMesh.h"

namespace rescate::test {
namespace {

using S = PrEnemyAI::AIState;

// Null slots and objects already marked for destruction are passed over, so something destroyed
// this frame no longer counts. Names are matched whole: a copy of "Reward" is found as
// "Reward(Clone)".
int CountNamed(World& world, const std::string& name) {
    int n = 0;
    for (GameObject* go : world.objects())
        if (go && !go->destroying() && go->name() == name) ++n;
    return n;
}

struct DeathCase {
    const char* name;
    PrEnemyAI::enemyType type;
    const char* message;
};

class OneDeath : public EnemyWorld, public ::testing::WithParamInterface<DeathCase> {};

// Each hit takes 60 from 100 health: 40, then -20. The third must change nothing, or health would
// read -80. No frame runs between the messages, so the guard against a second death has to work
// inside the message handling.
TEST_P(OneDeath, SeveralKillingHitsInOneFrameAnnounceOneDeath) {
    const DeathCase& c = GetParam();
    GameObject* objective = world.CreateObject("Objective");
    auto* counter = objective->AddComponent<DeathProbe>();
    GameObject* reward = Template("Reward");
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) {
        e.type = c.type;
        e.premio = reward;
        // The test still reads ai after the death, and a blow of 60 could otherwise blow a soldier
        // apart and destroy it, as KillingBlow shows at 50.
        e.looks.useExplosiveDeath = false;
    });
    ai->gameObject().transform().SetParent(&objective->transform());
    // Starts with its collider off and its body kinematic, so the Pod branch below can tell that
    // death itself released it.
    GameObject* root = world.CreateObject("Root", &ai->gameObject());
    root->AddComponent<SphereCollider>()->SetEnabled(false);
    root->AddComponent<Rigidbody>()->SetKinematic(true);
    Frames(1);
    GameObject& go = ai->gameObject();
    // The position goes ahead of the damage, which carries only an amount. At z +5 the hit comes
    // from the front, so the push on a Pod's Root must point to -z.
    go.SendMessage(Name("BulletPos"), Vec3(0, 1, 5));
    for (int i = 0; i < 3; ++i) go.SendMessage(Name(c.message), 60);
    Frames(2);
    EXPECT_EQ(counter->enemyDead, 1) << c.name;
    EXPECT_EQ(CountNamed(world, "Reward(Clone)"), 1) << c.name;
    EXPECT_TRUE(ai->dead);
    EXPECT_EQ(ai->vitals.health, -20);
    EXPECT_EQ(go.tag(), tags::Untagged());
    // The two types leave different remains: a Pod is renamed, loses its agent and gets a moving
    // body at Root, while a soldier sets its Dead animation flag, stays kinematic and gives up its
    // capsule.
    if (c.type == PrEnemyAI::Pod) {
        EXPECT_EQ(go.name(), "Enemy_DEAD");
        EXPECT_FALSE(go.GetComponent<NavMeshAgent>());
        EXPECT_TRUE(root->GetComponent<SphereCollider>()->enabled());
        EXPECT_LT(root->GetComponent<Rigidbody>()->velocity().z, 0);  // pushed away from the hit
    } else {
        EXPECT_EQ(ai->actualState, S::Dead);
        EXPECT_TRUE(ai->enemyAnimator->GetBool(Name("Dead")));
        EXPECT_TRUE(go.GetComponent<Rigidbody>()->isKinematic());
        EXPECT_FALSE(go.GetComponent<CapsuleCollider>()->enabled());
    }
}

INSTANTIATE_TEST_SUITE_P(Enemy, OneDeath,
                         ::testing::Values(DeathCase{"soldier_hit", PrEnemyAI::Soldier, "ApplyDamage"},
                                           DeathCase{"soldier_silent", PrEnemyAI::Soldier, "ApplyDamageNoVFX"},
                                           DeathCase{"pod_hit", PrEnemyAI::Pod, "ApplyDamage"},
                                           DeathCase{"pod_silent", PrEnemyAI::Pod, "ApplyDamageNoVFX"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BlowCase {
    int damage;
    bool explodes;
};

class KillingBlow : public EnemyWorld, public ::testing::WithParamInterface<BlowCase> {};

// Health is set equal to the damage, so both blows leave exactly 0 (50 - 50 and 49 - 49), which
// already counts as death. Only the size of the blow is left to decide how the soldier dies.
TEST_P(KillingBlow, FiftyBlowsTheSoldierApartFortyNineFellsIt) {
    const BlowCase& c = GetParam();
    GameObject* blast = Template("BodyParts");
    GameObject* pool = Template("BloodPool");
    PrEnemyAI* ai = Enemy({1, 0, 1}, [&](PrEnemyAI& e) {
        e.vitals.health = c.damage;
        e.looks.explosiveDeathVFX = blast;
        e.looks.deathVFX = pool;
    });
    // By the end of this frame the enemy holds its own inactive copies of both effects; the death
    // only has to switch one of them on.
    Frames(1);
    GameObject* parent = world.Find("VFXBloodParent");
    ASSERT_TRUE(parent);
    ASSERT_TRUE(ai->looks.actualExplosiveDeathVFX && ai->looks.actualDeathVFX);
    // Both effects are held by pointers of their own, because a blow of 50 destroys the enemy and
    // ai must not be read after that.
    GameObject* parts = ai->looks.actualExplosiveDeathVFX.get();
    GameObject* ground = ai->looks.actualDeathVFX.get();
    EXPECT_FALSE(parts->activeSelf());
    EXPECT_FALSE(ground->activeSelf());
    Ref<GameObject> body = &ai->gameObject();
    body->SendMessage(Name("BulletPos"), Vec3(2, 1, 3));
    body->SendMessage(Name("ApplyDamage"), c.damage);
    Frames(1);
    EXPECT_EQ(!body, c.explodes);
    EXPECT_EQ(parts->activeSelf(), c.explodes);
    EXPECT_EQ(parts->GetComponent<DeathProbe>()->explosiveForces, c.explodes ? 1 : 0);
    EXPECT_EQ(ground->activeSelf(), !c.explodes);
    if (c.explodes) {
        // The blast takes x and z from the bullet position but sits at height 1.5, not at the 1
        // that was sent.
        EXPECT_EQ(parts->GetComponent<DeathProbe>()->blast, Vec3(2, 1.5f, 3));
    } else {
        const Vec3 p = ground->transform().position();
        EXPECT_NEAR(p.y, -0.1f, 1e-5f);
        EXPECT_NEAR(p.x, body->transform().position().x, 1e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Enemy, KillingBlow, ::testing::Values(BlowCase{50, true}, BlowCase{49, false}));

// At temperature 2 the 100 health is gone in twenty ticks, five points a tick on average and about
// one tick a second. The parent hears of this death as of others, but the blood pool stays hidden.
TEST_F(EnemyWorld, BurningEnemyDiesAfterTwentyTicksWithoutAGroundEffect) {
    GameObject* objective = world.CreateObject("Objective");
    auto* counter = objective->AddComponent<DeathProbe>();
    GameObject* pool = Template("BloodPool");
    GameObject* fire = Template("Fire");
    GameObject* frost = Template("Frost");
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) {
        e.looks.deathVFX = pool;
        e.looks.burningVFX = fire;
        e.looks.frozenVFX = frost;
    });
    ai->gameObject().transform().SetParent(&objective->transform());
    Frames(1);
    ai->gameObject().SendMessage(Name("ApplyTempMod"), 5.0f);
    EXPECT_EQ(ai->vitals.temperature, 2);
    int ticks = 0;
    int health = ai->vitals.health;
    // At 1/16 s a frame this allows 480 frames, or 30 s: room beyond the expected 20 s, and an end
    // to the loop if the enemy does not die.
    for (int f = 0; f < 16 * 30 && !ai->dead; ++f) {
        Frames(1);
        // A tick is recognised by a change in health between two frames, so the count relies on no
        // two ticks falling in the same frame.
        if (ai->vitals.health != health) {
            ++ticks;
            health = ai->vitals.health;
        }
        if (f == 0) {
            EXPECT_TRUE(ai->looks.actualBurningVFX->activeSelf());
            EXPECT_FALSE(ai->looks.actualFrozenVFX->activeSelf());
        }
    }
    EXPECT_TRUE(ai->dead);
    EXPECT_EQ(ticks, 20);
    EXPECT_GT(world.time().time, 20.0f);
    EXPECT_EQ(counter->enemyDead, 1);
    EXPECT_FALSE(ai->looks.actualDeathVFX->activeSelf());
}

// Frost and fire show only while they apply, and never on an enemy that feels no temperature.
TEST_F(EnemyWorld, FrostAndFireShowOnlyWhileTheyApply) {
    // Temperature 1 is neutral: 0.5 lies below it and shows frost, 1.5 lies above it and shows
    // fire.
    struct Case {
        bool useTemperature;
        float temperature;
        bool frost, fire;
    } cases[] = {{true, 1, false, false}, {true, 0.5f, true, false}, {true, 1.5f, false, true},
                 {false, 1, false, false}};
    GameObject* fire = Template("Fire");
    GameObject* frost = Template("Frost");
    for (const Case& c : cases) {
        PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) {
            e.vitals.useTemperature = c.useTemperature;
            e.vitals.temperature = c.temperature;
            e.looks.burningVFX = fire;
            e.looks.frozenVFX = frost;
        });
        Frames(2);
        EXPECT_EQ(ai->looks.actualFrozenVFX->activeSelf(), c.frost) << c.useTemperature << " " << c.temperature;
        EXPECT_EQ(ai->looks.actualBurningVFX->activeSelf(), c.fire) << c.useTemperature << " " << c.temperature;
        world.Destroy(&ai->gameObject());
        Frames(1);
    }
}

// The temperature is kept between 0 and 2: from 1, -5 stops at 0, +5 stops at 2, and -0.25 gives
// 0.75. These values are exact in binary, so plain equality works.
TEST_F(EnemyWorld, TemperatureAndHitPositionMessages) {
    struct Case {
        float mod;
        float expected;
    } cases[] = {{-5, 0}, {5, 2}, {-0.25f, 0.75f}};
    PrEnemyAI* ai = Enemy({0, 0, 0});
    Frames(1);
    for (const Case& c : cases) {
        ai->vitals.temperature = 1;
        ai->gameObject().SendMessage(Name("ApplyTempMod"), c.mod);
        EXPECT_EQ(ai->vitals.temperature, c.expected) << c.mod;
    }
    ai->gameObject().SendMessage(Name("BulletPos"), Vec3(3, 7, -2));
    // The stored hit position is flattened to the ground: height 7 becomes 0, while x and z are
    // kept.
    EXPECT_EQ(ai->LastHitPos, Vec3(3, 0, -2));
}

TEST_F(EnemyWorld, PodHitReactionReportsTheSide) {
    struct Case {
        Vec3 from;
        int side;
    } cases[] = {{{0, 1, 5}, 1}, {{0, 1, -5}, 0}, {{3, 0, 0.1f}, 1}};
    PrEnemyAI* ai = Enemy({0, 0, 0}, [](PrEnemyAI& e) { e.type = PrEnemyAI::Pod; });
    Frames(1);
    for (const Case& c : cases) {
        ai->gameObject().SendMessage(Name("BulletPos"), c.from);
        ai->gameObject().SendMessage(Name("ApplyDamage"), 1);
        EXPECT_EQ(ai->enemyAnimator->GetInteger(Name("Side")), c.side) << c.from.z;
        EXPECT_TRUE(ai->enemyAnimator->GetTrigger(Name("Hit")));
    }
    // Three hits of 1 from 100. No frame has run since the last hit, so the damage timer still has
    // its full value.
    EXPECT_EQ(ai->vitals.health, 97);
    EXPECT_TRUE(ai->vitals.damaged);
    EXPECT_EQ(ai->vitals.damagedTimer, 1);
}

// A timer of 1 s is 16 frames of 1/16 s. After 15 frames (0.9375 s) the body must still be there,
// and after 17 (1.0625 s) it must be gone.
TEST_F(EnemyWorld, DeadBodyIsRemovedAfterItsTimer) {
    PrEnemyAI* ai = Enemy({0, 0, 0}, [](PrEnemyAI& e) {
        e.destroyDeadBody = true;
        e.destroyDeadBodyTimer = 1;
    });
    Frames(1);
    Ref<GameObject> body = &ai->gameObject();
    body->SendMessage(Name("ApplyDamage"), 100);
    Frames(15);
    EXPECT_TRUE(body);
    Frames(2);
    EXPECT_FALSE(body);
}

}  // namespace
}  // namespace rescate::test

namespace rescate::test {
namespace {

TEST_F(EnemyWorld, F1ShowsTheDebugTextWithStateAlarmAndColour) {
    GameObject* label = world.CreateObject("DebugText");
    auto* text = label->AddComponent<TextMesh>();
    Player({0, 0, -30});
    PrEnemyAI* ai = Enemy({0, 0, 0}, [&](PrEnemyAI& e) {
        e.DebugText = text;
        e.waypointRoute = Route({{0, 0, 0}, {0, 0, 6}});
    });
    // The input is handed the script's address, so the script has to stay alive while frames run.
    // F1 goes down at step 2 and up at step 3, one press that switches the text on once.
    ScriptedInput script;
    script.Add({2, {}, {}, {{Key::F1, true}}, {}});
    script.Add({3, {}, {}, {{Key::F1, false}}, {}});
    Input::Of(world).SetScript(&script);
    Frames(1);
    EXPECT_FALSE(text->enabled());  // hidden at creation
    Frames(3);                      // F1 released
    ASSERT_TRUE(ai->DebugOn);
    EXPECT_TRUE(text->enabled());
    EXPECT_EQ(text->text, "Patrol\nAlarmed= 0\nForgetPlayer= 5");
    EXPECT_EQ(text->color, Color(1, 1, 1, 1));
    // The noise comes first, because accepting it sets the running alarm timer, which would undo
    // the values written below.
    ai->CheckPlayerNoise({0, 0, 6});
    ai->alarmedTimer = 2.5f;
    ai->actualAlarmedTimer = 2.5f + 1.0f / 16;  // 2.5 after this frame's countdown: rounds to even
    Frames(1);
    EXPECT_EQ(text->text, "CheckingSound\nAlarmed= 2\nForgetPlayer= 5");
    EXPECT_EQ(text->color, Color(0, 1, 1, 1));
    ai->SwitchDebug();
    EXPECT_FALSE(text->enabled());
}

}  // namespace
}  // namespace rescate::test

namespace rescate::test {
namespace {

// A bloody hit by a bullet or a beam shows the enemy's own damage effect where it lands, in place
// of the shot's default impact.
TEST_F(EnemyWorld, ItsDamageEffectReplacesTheImpactOfBulletsAndBeams) {
    GameObject* impact = Template("Impact");
    GameObject* gunTemplate = WeaponTemplate(PrWeapon::Laser, 0.1f);
    gunTemplate->GetComponent<PrWeapon>()->laserBeamPrefab = Template("Beam");
    gunTemplate->GetComponent<PrWeapon>()->laserHitVFX = impact;
    for (const bool beam : {false, true}) {
        PrEnemyAI* ai = Enemy({0, 0, 4}, [&](PrEnemyAI& e) { e.damageVFX = Template("Sparks"); });
        Frames(1);
        // What the pass leaves in the world is gathered here and destroyed at its end; leftover
        // Sparks would make the next count 2.
        std::vector<GameObject*> made{&ai->gameObject()};
        bool impactShown = false;
        if (beam) {
            // The muzzle sits 0.5 m ahead of the gun, so the beam starts at z 0 and height 1 and
            // runs towards the aim at z 10. The enemy at z 4 stands in between, its capsule
            // centred at that height.
            GameObject* gun = world.Instantiate(*gunTemplate, Vec3(0, 1, -0.5f), math::Identity);
            GameObject* aim = world.CreateObject("Aim");
            aim->transform().SetPosition(Vec3(0, 1, 10));
            auto* w = gun->GetComponent<PrWeapon>();
            w->ShootTarget = aim;
            w->Player = gun;
            // The weapon gets a frame for its creation step before it shoots; at(0) below throws
            // if no laser hit effect has been made.
            Frames(1);
            w->Shoot();
            impactShown = w->actualLaserHits.at(0)->activeSelf();
            made.insert(made.end(), {gun, aim});
        } else {
            GameObject* b = world.CreateObject("Shot");
            auto* bullet = b->AddComponent<PrBullet>();
            bullet->Damage = 5;
            bullet->DefaultImpactFX = impact;
            // The bullet is not flown: its end is called directly, at a point 0.3 m in front of
            // the enemy's centre.
            bullet->DestroyBullet(Vec3(0, 0, -1), Vec3(0, 1, 3.7f), &ai->gameObject(), &ai->gameObject(), Name("Enemy"));
            impactShown = CountNamed(world, "Impact(Clone)") > 0;
        }
        EXPECT_EQ(CountNamed(world, "Sparks(Clone)"), 1) << beam;
        EXPECT_FALSE(impactShown) << beam;
        EXPECT_LT(ai->vitals.health, ai->vitals.maxHealth) << beam;
        for (GameObject* go : world.objects())
            if (go && go->name() == "Sparks(Clone)") made.push_back(go);
        for (GameObject* go : made) world.Destroy(go);
        Frames(1);
    }
}

}  // namespace
}  // namespace rescate::test

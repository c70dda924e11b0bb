// The enemy templates load, arm themselves and offer every animation parameter; the companion
// follows the nearest player and fights enemies.
#include "EnemyFixture.h"

#include "platform/core/AssetDatabase.h"

namespace rescate::test {
namespace {

using S = PrEnemyAI::AIState;

// What a template must turn out to be: file is its name without folder or extension, melee says
// whether its weapon is of the melee type, and pod whether the enemy itself is a Pod. Both flags
// are compared for equality, so a false is checked as strictly as a true.
struct TemplateCase {
    const char* file;
    bool melee;
    bool pod;
};

class EnemyTemplates : public EnemyWorld, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(EnemyTemplates, LoadArmedWithEveryAnimationParameter) {
    const TemplateCase& c = GetParam();
    GameObject* t = world.assets().Template(std::string("templates/enemies/") + c.file + ".json");
    ASSERT_TRUE(t) << c.file;
    GameObject* go = world.Instantiate(*t, Vec3(0, 0, 0), math::Identity);
    Frames(2);
    auto* ai = go->GetComponent<PrEnemyAI>();
    ASSERT_TRUE(ai);
    EXPECT_TRUE(ai->agent);
    ASSERT_TRUE(ai->weapon) << c.file;
    EXPECT_TRUE(ai->weapon->AIWeapon);
    EXPECT_EQ(ai->weapon->Type == PrWeapon::Melee, c.melee);
    EXPECT_EQ(ai->type == PrEnemyAI::Pod, c.pod);
    EXPECT_EQ(ai->weapon->team, ai->team);
    ASSERT_TRUE(ai->enemyAnimator);
    // Checked by name with EXPECT, so one run reports all the parameters an animator lacks instead
    // of stopping at the first.
    for (const char* p : {"Speed", "Temperature", "Aiming", "Alert", "CancelAlert", "Shoot", "MeleeAttack", "MeleeType",
                          "Hit", "Side", "Type", "Dead"})
        EXPECT_TRUE(ai->enemyAnimator->HasParameter(Name(p))) << p;
    if (c.pod) {
        EXPECT_TRUE(go->transform().Find("Root"));
    }
    EXPECT_FALSE(Log::Contains("error"));
}

// The file name doubles as the suffix of the test's name, so it must be unique here and hold only
// letters, digits and underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(Enemy, EnemyTemplates,
                         ::testing::Values(TemplateCase{"EnemySoldier", false, false},
                                           TemplateCase{"EnemyBrute", true, false},
                                           TemplateCase{"EnemyPod", false, true},
                                           TemplateCase{"Companion", false, false}),
                         [](const auto& info) { return std::string(info.param.file); });

// The players stand 10 m in front and 25 m behind, so the nearest is Near by a wide margin.
TEST_F(EnemyWorld, CompanionFollowsTheNearestPlayerAndTargetsEnemies) {
    GameObject* near = Player({0, 0, 10}, "Near");
    Player({0, 0, -25}, "Far");
    GameObject* t = world.assets().Template("templates/enemies/Companion.json");
    ASSERT_TRUE(t);
    GameObject* go = world.Instantiate(*t, Vec3(0, 0, 0), math::Identity);
    auto* mate = go->GetComponent<PrEnemyAI>();
    Frames(1);
    EXPECT_EQ(go->tag(), Name("AIPlayer"));
    EXPECT_EQ(mate->team, 0);
    EXPECT_EQ(mate->closestFriend.get(), near);
    EXPECT_EQ(mate->actualState, S::FriendlyFollow);
    Frames(16 * 6);
    // From 10 m away the companion must come within 4.5 m, a walk of at least 5.5 m, yet stop more
    // than 1 m short of the player.
    const float d = math::Distance(go->transform().position(), near->transform().position());
    EXPECT_LT(d, 4.5f);
    EXPECT_GT(d, 1.0f);
    // An enemy appearing in front: every companion learns of it, and it is targeted too.
    PrEnemyAI* foe = Enemy({8, 0, 12}, [](PrEnemyAI& e) { e.standInPlace = true; });
    Frames(1);
    ASSERT_EQ(mate->play.size(), 1u);
    EXPECT_EQ(mate->play[0].get(), &foe->gameObject());
    // Two players and the companion make three targets for the foe, with the companion last at
    // index 2.
    ASSERT_EQ(foe->play.size(), 3u);
    EXPECT_EQ(foe->play[2].get(), go);
    Frames(16 * 2);
    // Either state passes, since the fight may be aiming or firing at this moment; the target
    // below is the firm check.
    EXPECT_TRUE(mate->actualState == S::AimingPlayer || mate->actualState == S::Attacking) << mate->actualState;
    EXPECT_EQ(mate->playerTransform.get(), &foe->gameObject());
}

}  // namespace
}  // namespace rescate::test

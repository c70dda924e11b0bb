#include <gtest/gtest.h>

#include <algorithm>

#include "WeaponFixture.h"
#include "weapons/Hit.h"
#include "weapons/TagsAndMessages.h"

namespace rescate::test {
namespace {

using DeliverHitTest = WeaponWorld;

// Whatever deals it, a hit reaches its target as the same messages in the same order.
TEST_F(DeliverHitTest, AHitArrivesAsItsMessagesInOrder) {
    struct Case {
        const char* what;
        Hit hit;
        std::vector<std::string> journal;
    } cases[] = {
        {"a hot bullet", {20, 3, Vec3(1, 2, 3), 0.5f, true, true},
         {"PlayerTeam 3", "BulletPos", "ApplyTempMod", "ApplyDamage 20"}},
        {"no blood", {20, 3, Vec3(1, 2, 3), -0.5f, false, true},
         {"PlayerTeam 3", "BulletPos", "ApplyTempMod", "ApplyDamageNoVFX 20"}},
        {"a crate credits no team", {7, 3, Vec3(1, 2, 3), 0.0f, true, false}, {"BulletPos", "ApplyTempMod", "ApplyDamage 7"}},
        {"a blade carries no heat", {9, 1, Vec3(1, 2, 3), std::nullopt, true, true},
         {"PlayerTeam 1", "BulletPos", "ApplyDamage 9"}},
    };
    for (const Case& c : cases) {
        auto* t = Spawn<TestCombatant>("T", tags::Enemy, Vec3(0), 0);
        DeliverHit(t->gameObject(), c.hit);
        EXPECT_EQ(t->journal, c.journal) << c.what;
        EXPECT_EQ(t->lastBulletPos, Vec3(1, 2, 3)) << c.what;
        EXPECT_EQ(t->damageTaken, c.hit.damage) << c.what;
        world.Destroy(&t->gameObject());
    }
}

// The shooter hears of a hit it dealt, after the target took it, for its hit marker; a hit on
// oneself (a grenade at one's feet) marks nothing.
TEST_F(DeliverHitTest, TheShooterHearsItsHitLanded) {
    auto* shooter = Spawn<TestCombatant>("Shooter", tags::Player, Vec3(0), 1);
    auto* target = Spawn<TestCombatant>("T", tags::Enemy, Vec3(0), 0);
    Hit hit{20, 1, Vec3(0), std::nullopt, true, true, &shooter->gameObject()};
    DeliverHit(target->gameObject(), hit);
    EXPECT_EQ(shooter->journal, (std::vector<std::string>{"HitLanded 20"}));
    EXPECT_EQ(target->journal.back(), "ApplyDamage 20");
    DeliverHit(shooter->gameObject(), hit);
    EXPECT_EQ(shooter->journal.back(), "ApplyDamage 20");
    EXPECT_EQ(std::count(shooter->journal.begin(), shooter->journal.end(), "HitLanded 20"), 1);
}

}  // namespace
}  // namespace rescate::test

/*
 * Loads levels with enemy spawners and steps the world to check when cycles of enemies are made,
 * where the enemies stand and when spawning ends. The fixture writes two enemy templates, a helper
 * turns settings into the JSON of one spawner object, and made enemies are read back as children
 * of the spawner's EnemyParent. Deaths travel the other way, as messages sent up the parent chain,
 * and a probe on a parent object counts the completion message. Times are counted in frames of
 * 1/60 s.
 */
#include <gtest/gtest.h>

#include "game/GameLevel.h"
#include "game/PrEnemySpawner.h"
#include "platform/ui/Text.h"
#include "records/PrSurvivalWavesSetup.h"

namespace rescate::test {

// Hears a spawner finish.
class CompletionProbe : public Behaviour {
    RESCATE_CLASS(CompletionProbe, Behaviour)
public:
    int completed = 0;
    void SpawnerCompleted() { ++completed; }
};

// The message is matched by this string, so it has to be the name under which the spawner reports
// its completion.
RESCATE_REFLECT(CompletionProbe) { r.message<&CompletionProbe::SpawnerCompleted>("SpawnerCompleted"); }

namespace {

const Name kEnemyDead{"EnemyDead"};

// fields is taken by value, so adding the type leaves the caller's object alone.
json Spawner(const char* name, Vec3 at, json fields) {
    fields["type"] = "PrEnemySpawner";
    return {{"name", name}, {"position", {at.x, at.y, at.z}}, {"behaviours", {fields}}};
}

class Spawners : public GameSetup {
protected:
    void SetUp() override {
        GameSetup::SetUp();
        files.Write("templates/grunt.json", R"({"name": "Grunt"})");
        files.Write("templates/brute.json", R"({"name": "Brute"})");
    }
    // Gives null both when no object has this path and when the object carries no spawner.
    PrEnemySpawner* Get(const char* path) {
        GameObject* go = world.Find(path);
        return go ? go->GetComponent<PrEnemySpawner>() : nullptr;
    }
    // Returns a list of its own, so callers can destroy enemies while looping over it.
    std::vector<GameObject*> Made(const PrEnemySpawner& s) {
        std::vector<GameObject*> out;
        for (Transform* c : s.EnemyParent->transform().children()) out.push_back(&c->gameObject());
        return out;
    }
    // The death of one made enemy, reported upwards as the enemy does.
    void Kill(GameObject* enemy) {
        // The message climbs from the enemy through its parents, so it goes out before the enemy
        // is destroyed.
        enemy->SendMessageUpwards(kEnemyDead);
        world.Destroy(enemy);
    }
};

}  // namespace

TEST_F(Spawners, ACycleRunsOnlyBelowTheAliveLimit) {
    Load({.objects = {{{"name", "Base"},
                       {"behaviours", {{{"type", "CompletionProbe"}}}},
                       {"children", {Spawner("Spawner", {5, 0, 5}, {{"Enemy", {"@templates/grunt.json"}},
                                                                    {"SpawnPerCycle", 3},
                                                                    {"waveCount", 2},
                                                                    {"MaxCount", 8},
                                                                    {"SpawnRate", 0.5},
                                                                    {"SpawnerRadius", 2}})}}}}});
    PrEnemySpawner* s = Get("Base/Spawner");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->EnemyParent->name(), "Spawner-Grunt_ROOT");
    Step(31);  // first cycle at 0.5 s: three at once
    // Three are alive although waveCount is 2: the limit decides whether a cycle may start and
    // does not cut it short.
    EXPECT_EQ(s->actualWaveCount, 3);
    EXPECT_EQ(Made(*s)[2]->name(), "Grunt_2");
    for (GameObject* e : Made(*s)) {
        Vec3 p = e->transform().position();
        // x and z are bounded separately, so the radius is checked as a square around the spawner.
        EXPECT_LE(std::abs(p.x - 5), 2.0f);
        EXPECT_LE(std::abs(p.z - 5), 2.0f);
        EXPECT_FLOAT_EQ(p.y, 0.1f);
    }
    Step(60);  // cycles come and go while three are alive: nobody new
    EXPECT_EQ(s->TotalSpawned, 3);
    Kill(Made(*s)[0]);
    Kill(Made(*s)[1]);
    Step(31);  // one alive, below the limit: a whole cycle again
    // One survivor plus a full cycle of three gives 4 alive, and 3 + 3 gives 6 made.
    EXPECT_EQ(s->actualWaveCount, 4);
    EXPECT_EQ(s->TotalSpawned, 6);
    for (GameObject* e : Made(*s)) Kill(e);
    Step(31);  // the last cycle makes only what is left of the total
    // Two were left of MaxCount, 8 - 6, so this cycle made 2 instead of 3.
    EXPECT_EQ(s->TotalSpawned, 8);
    for (GameObject* e : Made(*s)) Kill(e);
    Step();
    EXPECT_EQ(s->TotalSpawnedDead, 8);
    EXPECT_FALSE(s->SpawnerEnabled);
    EXPECT_EQ(world.Find("Base")->GetComponent<CompletionProbe>()->completed, 1);
}

TEST_F(Spawners, TheRateSpeedsUpByItsAccelerationUnclamped) {
    Load({.objects = {Spawner("Spawner", {0, 0, 0}, {{"Enemy", {"@templates/grunt.json", "@templates/brute.json"}},
                                                     {"waveCount", 100},
                                                     {"MaxCount", 100},
                                                     {"SpawnRate", 1},
                                                     {"SpawnRateAcceleration", 0.2},
                                                     {"SpawnStartDelay", 0.5}})}});
    PrEnemySpawner* s = Get("Spawner");
    std::vector<float> at;
    int seen = 0;
    while (world.time().time < 4.5f) {
        Step();
        // A cycle is noticed from outside, as the frame in which the total grew.
        if (s->TotalSpawned > seen) {
            seen = s->TotalSpawned;
            at.push_back(world.time().time);
        }
    }
    // After the delay, gaps of 1, 0.8, 0.6, 0.4, 0.2 s (each to the frame), then a cycle every frame.
    const float gaps[] = {0.8f, 0.6f, 0.4f, 0.2f};
    ASSERT_GE(at.size(), 8u) << testing::PrintToString(at);
    // The delay of 0.5 s plus the first interval of 1 s; the tolerance is one and a half frames,
    // since a cycle can fall only on a frame.
    EXPECT_NEAR(at[0], 1.5f, 1.5f / 60);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(at[i + 1] - at[i], gaps[i], 1.5f / 60) << i;
    EXPECT_NEAR(at[6] - at[5], 1.0f / 60, 1e-3f);
    // Five steps of 0.2 use up the rate of 1, and later cycles push it below zero.
    EXPECT_LT(s->SpawnRate, 0);
}

TEST_F(Spawners, NoTotalMeansNoSpawnsAndACircleFacesItsCentre) {
    Load({.objects = {Spawner("Idle", {0, 0, 0}, {{"Enemy", {"@templates/grunt.json"}}}),
                      Spawner("Ring", {10, 0, 0}, {{"Enemy", {"@templates/grunt.json"}},
                                                   {"spawnInCircle", true},
                                                   {"SpawnerRadius", 4},
                                                   {"waveCount", 10},
                                                   {"MaxCount", 5},
                                                   {"SpawnRate", 0.1}})}});
    Step(120);
    EXPECT_EQ(Get("Idle")->TotalSpawned, 0);
    PrEnemySpawner* ring = Get("Ring");
    // The alive limit of 10 lies above the total of 5, so the total is what ends the spawning.
    ASSERT_EQ(ring->TotalSpawned, 5);
    for (GameObject* e : Made(*ring)) {
        Vec3 p = e->transform().position();
        // This distance includes height: a lift of 0.1, as in the first test, would give 4.00125
        // and miss the tolerance.
        EXPECT_NEAR(math::Distance(p, Vec3(10, 0, 0)), 4, 1e-3f);
        Vec3 facing = e->transform().rotation() * math::Forward;
        // For two unit vectors a dot product of 1 means the same direction.
        EXPECT_NEAR(glm::dot(facing, math::Normalized(Vec3(10, 0, 0) - p)), 1, 1e-3f);
    }
}

}  // namespace rescate::test

// Particle systems as effects use them: played with their children, bursts and rates,
// single particles placed and turned, cleared at once, and a cap that is never passed.
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

namespace rescate::test {
namespace {

struct Particles : ::testing::Test {
    ParticleSystem& Add(const char* name, GameObject* parent = nullptr) {
        auto* ps = world.CreateObject(name, parent)->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->rateOverTime = 0;
        ps->startLifetime = 1;
        return *ps;
    }
    World world;
};

TEST_F(Particles, PlayReachesChildrenEvenUnderInactiveObjects) {
    ParticleSystem& root = Add("DeathFx");
    root.burstCount = 3;
    GameObject* smokeGo = world.CreateObject("Smoke", &root.gameObject());
    smokeGo->SetActive(false);
    auto* smoke = smokeGo->AddComponent<ParticleSystem>();
    smoke->playOnAwake = false;
    smoke->rateOverTime = 0;
    smoke->burstCount = 2;
    root.Play();
    EXPECT_TRUE(root.isPlaying());
    EXPECT_TRUE(smoke->isPlaying());
    smokeGo->SetActive(true);
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(root.particleCount(), 3);
    EXPECT_EQ(smoke->particleCount(), 2);
    root.Play(false);  // already playing: no second burst
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(root.particleCount(), 3);
    root.Clear();
    EXPECT_EQ(root.particleCount(), 0);
    EXPECT_EQ(smoke->particleCount(), 0);
    root.Stop();
    EXPECT_FALSE(smoke->isPlaying());
    EXPECT_TRUE(root.isStopped());
}

TEST_F(Particles, RateLifetimeAndDurationShapeTheCount) {
    struct Case {
        float rate, lifetime, duration;
        bool loop;
        int frames, expected;
    } cases[] = {
        {60, 10, 5, true, 60, 60},   // one a frame
        {30, 10, 5, true, 60, 30},   // fractions carry over between frames
        {60, 0.5f, 5, true, 120, 30},  // only the last half second lives
        {60, 10, 0.5f, false, 120, 30},  // a one-shot stops emitting after its duration
    };
    for (auto& c : cases) {
        ParticleSystem& ps = Add("Fx");
        ps.rateOverTime = c.rate;
        ps.startLifetime = c.lifetime;
        ps.duration = c.duration;
        ps.loop = c.loop;
        ps.Play();
        for (int i = 0; i < c.frames; ++i) ps.Simulate(1.0f / 60.0f);
        EXPECT_NEAR(ps.particleCount(), c.expected, 1) << "rate " << c.rate << " life " << c.lifetime;
        EXPECT_EQ(ps.isPlaying(), c.loop);
        world.DestroyImmediate(&ps.gameObject());
    }
}

TEST_F(Particles, EmitOneAtAPlaceAndClearAtOnceLikeTheBloodWarmUp) {
    ParticleSystem& blood = Add("Blood");
    blood.simulationSpace = ParticleSpace::World;
    blood.startSpeed = 0;
    blood.Emit(1);
    blood.Clear();
    EXPECT_EQ(blood.particleCount(), 0);
    EmitParams p;
    p.hasPosition = true;
    p.position = {4, 0.02f, 2};
    p.hasRotation3D = true;
    p.rotation3D = {90, 0, 0};
    blood.Emit(p, 1);
    ASSERT_EQ(blood.particleCount(), 1);
    DynamicGeometry g;
    Vec3 sort;
    ASSERT_TRUE(blood.BuildGeometry(g, {Vec3(0, 10, 0), math::Right, math::Up, math::Forward}, sort));
    // A decal turned 90 degrees about x lies flat at its place, whatever the camera.
    ASSERT_EQ(g.vertices.size(), 4u);
    Vec3 centre(0);
    for (auto& v : g.vertices) {
        EXPECT_NEAR(v.position.y, 0.02f, 1e-4f);
        centre += v.position * 0.25f;
    }
    EXPECT_NEAR(centre.x, 4, 1e-4f);
    EXPECT_NEAR(centre.z, 2, 1e-4f);
}

TEST_F(Particles, NeverMoreThanMaxParticles) {
    ParticleSystem& ps = Add("Fx");
    ps.maxParticles = 5;
    ps.startLifetime = 100;
    ps.Emit(20);
    EXPECT_EQ(ps.particleCount(), 5);
    ps.maxParticles = -3;  // bad data is a cap of zero, not a crash
    ps.Clear();
    ps.Emit(2);
    EXPECT_EQ(ps.particleCount(), 0);
}

}  // namespace
}  // namespace rescate::test

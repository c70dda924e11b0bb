// Physics queries and stepping: our ray cast against Bullet's own rayTest on the same world,
// sphere overlaps, and a step of many dynamic bodies.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <vector>

#include "AllocCounter.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace rescate::bench {
namespace {

// Times ray casts through PhysicsWorld and straight through Bullet, sphere overlaps, and fixed
// steps of many moving bodies. The three query benchmarks each build a Level of crates and
// prepared rays and go round those rays, so random numbers and object creation stay out of the
// timing. The step benchmark builds its own floor and bodies instead. Where allocations are
// reported, the counter is read after the setup and again after the loop, then divided by the
// iterations.
struct Ray {
    Vec3 origin, direction;
};

// A 60 x 60 m level: a floor and `boxes` static crates, with rays 30 m long across it.
struct Level {
    World world;
    std::vector<Ray> rays;
    explicit Level(int boxes) {
        Log::SetEcho(false);
        Random& rnd = world.random();
        GameObject* floor = world.CreateObject("Floor");
        // Half the floor's thickness below zero, so its top face lies at height 0.
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
        for (int i = 0; i < boxes; ++i) {
            GameObject* go = world.CreateObject("Crate");
            // Every fourth crate goes on layer 3, which makes 125 of 500, so the queries meet
            // objects on more than one layer.
            go->SetLayer(i % 4 == 0 ? 3 : 0);
            go->transform().SetPosition({rnd.Range(-30.0f, 30.0f), rnd.Range(0.0f, 2.0f), rnd.Range(-30.0f, 30.0f)});
            go->transform().SetRotation(math::Euler(0, rnd.Range(0.0f, 360.0f), 0));
            go->AddComponent<BoxCollider>()->SetSize({rnd.Range(0.5f, 2.0f), rnd.Range(0.5f, 2.0f), rnd.Range(0.5f, 2.0f)});
        }
        // The benchmarks wrap their ray index with & 1023, which works only because 1024 is a
        // power of two: index 1024 comes back to ray 0. Change the count and the masks must
        // follow.
        for (int i = 0; i < 1024; ++i) {
            float a = rnd.Range(0.0f, 2 * math::kPi);
            rays.push_back({{rnd.Range(-25.0f, 25.0f), rnd.Range(0.2f, 1.5f), rnd.Range(-25.0f, 25.0f)},
                            {std::cos(a), rnd.Range(-0.1f, 0.05f), std::sin(a)}});
        }
        // Comes after the last object is placed. The query benchmarks never step the world
        // themselves, so later changes to a transform would need this call again.
        PhysicsWorld::Of(world).SyncTransforms();
    }
};

void BM_RaycastOurs(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    PhysicsWorld& physics = PhysicsWorld::Of(level.world);
    size_t i = 0;
    int hits = 0;
    uint64_t before = AllocCount();
    for (auto _ : state) {
        const Ray& r = level.rays[i++ & 1023];
        RaycastHit hit;
        hits += physics.Raycast(r.origin, r.direction, hit, 30.0f) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.counters["allocs_per_ray"] =
        static_cast<double>(AllocCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastOurs)->Arg(500);

void BM_RaycastBullet(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    btCollisionWorld& bullet = PhysicsWorld::Of(level.world).bulletWorld();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const Ray& r = level.rays[i++ & 1023];
        // The stored direction is slightly longer than 1 because of its height part. With -0.1
        // there its length is about 1.005, and without normalizing the ray would reach 30.15 m
        // instead of 30. This work is inside the timing, as are the conversions to Bullet's
        // vectors.
        Vec3 d = glm::normalize(r.direction) * 30.0f;
        btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        btVector3 to(from + btVector3(d.x, d.y, d.z));
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        bullet.rayTest(from, to, cb);
        hits += cb.hasHit() ? 1 : 0;
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastBullet)->Arg(500);

void BM_OverlapSphere(benchmark::State& state) {
    Level level(500);
    PhysicsWorld& physics = PhysicsWorld::Of(level.world);
    std::vector<Collider*> found;
    // One buffer serves all the queries and has its room before the allocation count starts, so it
    // need not grow until a query finds more than 64 colliders.
    found.reserve(64);
    size_t i = 0, total = 0;
    uint64_t before = AllocCount();
    for (auto _ : state) {
        const Ray& r = level.rays[i++ & 1023];
        total += static_cast<size_t>(physics.OverlapSphere(r.origin, 3.0f, found));
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found_per_query"] = static_cast<double>(total) / static_cast<double>(state.iterations());
    state.counters["allocs_per_query"] =
        static_cast<double>(AllocCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere);

void BM_PhysicsStep(benchmark::State& state) {
    Log::SetEcho(false);
    World world;
    GameObject* floor = world.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
    const int n = static_cast<int>(state.range(0));
    Random& rnd = world.random();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < n; ++i) {
        GameObject* go = world.CreateObject("Body");
        // A grid of 32 by 32 places, 1.5 m apart, with a new layer 1.2 m higher after each 1024
        // bodies. Body 999 stands in column 7 and row 31, at x -13.5 and z 22.5. The bodies are
        // 0.8 m wide, so none overlap at the start.
        go->transform().SetPosition({static_cast<float>(i % 32) * 1.5f - 24, 0.5f + static_cast<float>(i / 1024) * 1.2f,
                                     static_cast<float>((i / 32) % 32) * 1.5f - 24});
        if (i % 2)
            go->AddComponent<SphereCollider>()->SetRadius(0.4f);
        else
            go->AddComponent<BoxCollider>()->SetSize({0.8f, 0.8f, 0.8f});
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetVelocity({rnd.Range(-2.0f, 2.0f), rnd.Range(0.0f, 4.0f), rnd.Range(-2.0f, 2.0f)});
        bodies.push_back(rb);
    }
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    // One step before the count and the clock start, so the first step's work with the new bodies
    // is not measured.
    physics.OnFixedStep(0.02f);
    uint64_t before = AllocCount();
    int step = 0;
    for (auto _ : state) {
        // Keep them moving, as a fight would, so the step never falls asleep.
        if (++step % 50 == 0)
            for (Rigidbody* rb : bodies) rb->AddForce({0, 6, 0}, ForceMode::VelocityChange);
        physics.OnFixedStep(0.02f);
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(AllocCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsStep)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rescate::bench

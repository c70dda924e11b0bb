// Projectiles in flight: one frame of 4,000 pooled projectiles moving themselves and casting
// their rays ahead, against the same 4,000 rays cast straight through Bullet on the same world.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "weapons/PrBullet.h"
#include "weapons/PrWeapon.h"
#include "weapons/TagsAndMessages.h"
#include "weapons/WeaponPhysics.h"

namespace rescate::bench {
namespace {

constexpr float kSpeed = 0.25f;      // metres per frame
constexpr int kFramesPerFlight = 40;  // then the projectiles are put back, outside the timing

// An arena 120 m across: a floor, four walls and crates around the edge; a weapon whose pool
// of `count` projectiles is fired, then laid out in a grid in the open middle.
struct Arena {
    World world;
    PrWeapon* weapon = nullptr;
    std::vector<Vec3> starts;
    std::vector<Quat> headings;
    GameObject* weaponTemplate = nullptr;
    GameObject* bulletTemplate = nullptr;

    explicit Arena(int count) {
        Log::SetEcho(false);
        Random& rnd = world.random();
        auto box = [&](const char* name, Vec3 at, Vec3 size) {
            GameObject* go = world.CreateObject(name);
            go->SetLayer(3);
            go->transform().SetPosition(at);
            go->AddComponent<BoxCollider>()->SetSize(size);
        };
        box("Floor", {0, -0.5f, 0}, {120, 1, 120});
        box("WallN", {0, 2, 60}, {120, 4, 1});
        box("WallS", {0, 2, -60}, {120, 4, 1});
        box("WallE", {60, 2, 0}, {1, 4, 120});
        box("WallW", {-60, 2, 0}, {1, 4, 120});
        for (int i = 0; i < 200; ++i) {
            float a = rnd.Range(0.0f, 2 * math::kPi);
            float r = rnd.Range(42.0f, 56.0f);
            box("Crate", {r * std::cos(a), 0.5f, r * std::sin(a)}, {1, 1, 1});
        }
        bulletTemplate = world.CreateTemplate("Bullet");
        bulletTemplate->SetTag(tags::Bullets);
        bulletTemplate->SetLayer(world.assets().LayerFromName("Projectile"));
        bulletTemplate->AddComponent<PrBullet>();
        bulletTemplate->AddComponent<Rigidbody>()->SetUseGravity(false);
        bulletTemplate->AddComponent<SphereCollider>()->SetRadius(0.05f);
        weaponTemplate = world.CreateTemplate("Rifle");
        GameObject* muzzle = world.CreateTemplate("Muzzle", &weaponTemplate->transform());
        auto* w = weaponTemplate->AddComponent<PrWeapon>();
        w->ShootFXPos = muzzle;
        w->BulletPrefab = bulletTemplate;
        w->Bullets = count;
        w->Clips = -1;
        w->BulletSpeed = kSpeed;
        w->bulletTimeToLive = 1e9f;
        GameObject* soldier = world.CreateObject("Soldier");
        GameObject* aim = world.CreateObject("Aim");
        aim->transform().SetPosition({0, 1, 10});
        weapon = world.Instantiate(*weaponTemplate, &soldier->transform())->GetComponent<PrWeapon>();
        weapon->Player = soldier;
        weapon->ShootTarget = aim;
        world.Step(1.0f / 60);
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        for (int i = 0; i < count; ++i) {
            starts.push_back({(i % side) * 0.5f - side * 0.25f, 1, (i / side) * 0.5f - side * 0.25f});
            headings.push_back(math::Euler(0, rnd.Range(0.0f, 360.0f), 0));
            // Fired one by one and sent to its place at once, so no two ever share a spot.
            weapon->Shoot();
            weapon->GameBullets[static_cast<size_t>(i)]->transform().SetPositionAndRotation(starts.back(), headings.back());
            PhysicsWorld::Of(world).SyncTransforms();
        }
        for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);  // warm the lists and the physics
        Reset();
    }
    ~Arena() {
        world.DestroyTemplate(weaponTemplate);
        world.DestroyTemplate(bulletTemplate);
    }
    void Reset() {
        for (size_t i = 0; i < weapon->GameBullets.size(); ++i) {
            GameObject* b = weapon->GameBullets[i].get();
            b->SetActive(true);
            b->transform().SetPositionAndRotation(starts[i], headings[i]);
        }
    }
    int InFlight() const {
        int n = 0;
        for (auto& b : weapon->GameBullets) n += b->activeSelf() ? 1 : 0;
        return n;
    }
};

void BM_ProjectilesInFlight(benchmark::State& state) {
    Arena arena(static_cast<int>(state.range(0)));
    uint64_t allocs = 0;
    int frames = 0;
    for (auto _ : state) {
        uint64_t before = AllocCount();
        arena.world.Step(1.0f / 60);
        allocs += AllocCount() - before;
        if (++frames % kFramesPerFlight == 0) {
            state.PauseTiming();
            arena.Reset();
            state.ResumeTiming();
        }
    }
    state.counters["in_flight"] = arena.InFlight();
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProjectilesInFlight)->Arg(4000)->Unit(benchmark::kMillisecond);

// The same rays, one per projectile from where it stands along its heading, 2 x its speed long,
// with the same layer filter, straight through Bullet's rayTest.
void BM_RaycastBullet_Projectiles(benchmark::State& state) {
    Arena arena(static_cast<int>(state.range(0)));
    PhysicsWorld& physics = PhysicsWorld::Of(arena.world);
    physics.SyncTransforms();
    btCollisionWorld& bullet = physics.bulletWorld();
    const unsigned mask = WeaponPhysics::ProjectileRayMask(arena.world);
    std::vector<btVector3> from, to;
    for (size_t i = 0; i < arena.starts.size(); ++i) {
        Vec3 d = arena.headings[i] * math::Forward * (2 * kSpeed);
        from.emplace_back(arena.starts[i].x, arena.starts[i].y, arena.starts[i].z);
        to.emplace_back(from.back() + btVector3(d.x, d.y, d.z));
    }
    int hits = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < from.size(); ++i) {
            btCollisionWorld::ClosestRayResultCallback cb(from[i], to[i]);
            cb.m_collisionFilterGroup = -1;
            cb.m_collisionFilterMask = static_cast<int>(mask);
            bullet.rayTest(from[i], to[i], cb);
            hits += cb.hasHit() ? 1 : 0;
            benchmark::DoNotOptimize(cb.m_hitPointWorld);
        }
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_RaycastBullet_Projectiles)->Arg(4000)->Unit(benchmark::kMillisecond);

// The whole of a frame of flight straight in Bullet, on a plain Bullet world with the arena's
// boxes: each projectile is a weightless sphere body moved by its transform and its box
// refreshed, the world stepped at the game's fixed step, and the same ray cast ahead of each.
// The rays alone leave out the broad phase keeping up with 4,000 movers, which every frame of
// flight pays however the game is written.
void BM_FlightBullet_Projectiles(benchmark::State& state) {
    Arena arena(static_cast<int>(state.range(0)));
    const unsigned mask = WeaponPhysics::ProjectileRayMask(arena.world);
    const int projectileLayer = arena.world.assets().LayerFromName("Projectile");
    const int projectileBit = 1 << projectileLayer;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    broadphase.m_deferedcollide = true;  // pairs once per step: Bullet's best for many movers
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld bullet(&dispatcher, &broadphase, &solver, &config);
    bullet.setGravity(btVector3(0, 0, 0));
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> shots;
    for (GameObject* go : arena.world.objects()) {
        auto* box = go->GetComponent<BoxCollider>();
        if (!box || go->GetComponent<Rigidbody>()) continue;
        const Vec3 half = box->size() * 0.5f;
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shapes.back().get());
        const Vec3 at = go->transform().position();
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        bullet.addCollisionObject(o.get(), 1 << go->layer(), -1);
        statics.push_back(std::move(o));
    }
    shapes.push_back(std::make_unique<btSphereShape>(0.05f));
    btCollisionShape* ball = shapes.back().get();
    std::vector<btVector3> at, step;
    for (size_t i = 0; i < arena.starts.size(); ++i) {
        const Vec3 d = arena.headings[i] * math::Forward * kSpeed;
        at.emplace_back(arena.starts[i].x, arena.starts[i].y, arena.starts[i].z);
        step.emplace_back(d.x, d.y, d.z);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, ball, btVector3(0.1f, 0.1f, 0.1f));
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at.back()));
        bullet.addRigidBody(body.get(), projectileBit, static_cast<int>(mask));
        body->setActivationState(ISLAND_SLEEPING);  // moved by its transform, as the game's are
        shots.push_back(std::move(body));
    }
    const std::vector<btVector3> starts = at;
    int frames = 0, hits = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < shots.size(); ++i) {
            at[i] += step[i];
            btRigidBody& b = *shots[i];
            b.setWorldTransform(btTransform(btQuaternion::getIdentity(), at[i]));
            b.setInterpolationWorldTransform(b.getWorldTransform());
            bullet.updateSingleAabb(&b);
        }
        bullet.stepSimulation(1.0f / 60, 1, 0.02f);
        for (size_t i = 0; i < shots.size(); ++i) {
            const btVector3 to = at[i] + 2 * step[i];
            btCollisionWorld::ClosestRayResultCallback cb(at[i], to);
            cb.m_collisionFilterGroup = -1;
            cb.m_collisionFilterMask = static_cast<int>(mask);
            bullet.rayTest(at[i], to, cb);
            hits += cb.hasHit() ? 1 : 0;
            benchmark::DoNotOptimize(cb.m_hitPointWorld);
        }
        if (++frames % kFramesPerFlight == 0) {
            state.PauseTiming();
            at = starts;
            state.ResumeTiming();
        }
    }
    for (auto& b : shots) bullet.removeRigidBody(b.get());
    for (auto& o : statics) bullet.removeCollisionObject(o.get());
    state.counters["hits"] = hits;
}
BENCHMARK(BM_FlightBullet_Projectiles)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rescate::bench

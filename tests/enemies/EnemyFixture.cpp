/*
 * Builds the world an enemy test runs in and the objects that fill it. SetUp lays the flat
 * navigation mesh first, since enemies carry an agent that walks on it. The helpers then assemble
 * players, enemies, routes, weapons and walls from components without running a frame, so settings
 * meant for an enemy's creation step must be in place before the first Frames call. Templates are
 * noted in one list as they are made, and TearDown destroys them from there.
 */
#include "EnemyFixture.h"

#include "platform/animation/AnimatorController.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Reflect.h"

namespace rescate::test {

// SendMessage reaches the probe by these strings, so they must match the names that are sent.
RESCATE_REFLECT(DeathProbe) {
    r.field("enemyDead", &DeathProbe::enemyDead)
        .message<&DeathProbe::EnemyDead>("EnemyDead")
        .message<&DeathProbe::SetExplosiveForce>("SetExplosiveForce");
}

void EnemyWorld::SetUp() {
    // Earlier captured lines are dropped, so a test that searches the log finds only its own.
    Log::ClearCapture();
    NavigationSystem& nav = NavigationSystem::Of(world);
    nav.SetCacheDir("");
    NavGeometry g;
    g.AddQuad(-40, -40, 40, 40, 0);
    ASSERT_TRUE(nav.Build(g, NavSettings{}, "Flat")) << nav.lastError();
}

GameObject* EnemyWorld::Player(const Vec3& at, const char* name) {
    GameObject* go = world.CreateObject(name);
    go->SetTag(Name("Player"));
    go->SetLayer(8);
    go->transform().SetPosition(at);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetCenter(Vec3(0, 1, 0));
    go->AddComponent<TestInventory>();
    return go;
}

PrEnemyAI* EnemyWorld::Enemy(const Vec3& at, const std::function<void(PrEnemyAI&)>& setup, const char* name) {
    GameObject* go = world.CreateObject(name);
    go->SetTag(Name("Enemy"));
    go->SetLayer(9);
    go->transform().SetPosition(at);
    go->AddComponent<CapsuleCollider>()->SetCenter(Vec3(0, 1, 0));
    go->AddComponent<Rigidbody>()->SetKinematic(true);
    go->AddComponent<NavMeshAgent>();
    auto* anim = go->AddComponent<Animator>();
    anim->controller = world.assets().Get<AnimatorController>("animation/EnemySoldier.json");
    auto* ai = go->AddComponent<PrEnemyAI>();
    // Written before setup runs, so a test can still choose its own value.
    ai->randomWaypointAccuracy = 0;
    if (setup) setup(*ai);
    return ai;
}

PrWaypointsRoute* EnemyWorld::Route(const std::vector<Vec3>& points, float wait) {
    GameObject* go = world.CreateObject("Route");
    auto* route = go->AddComponent<PrWaypointsRoute>();
    route->timeToWait = wait;
    for (size_t i = 0; i < points.size(); ++i) {
        GameObject* wp = world.CreateObject("WP" + std::to_string(i), go);
        wp->transform().SetPosition(points[i]);
        route->waypoints.emplace_back(wp);
    }
    return route;
}

void EnemyWorld::TearDown() {
    for (GameObject* t : templates_) world.DestroyTemplate(t);
}

GameObject* EnemyWorld::Template(const char* name) {
    GameObject* go = world.CreateTemplate(name);
    go->AddComponent<DeathProbe>();
    templates_.push_back(go);
    return go;
}

// ShootFXPos points at the muzzle child, half a metre ahead of the gun. A melee weapon gets no
// bullet template.
GameObject* EnemyWorld::WeaponTemplate(int type, float fireRate, int bullets) {
    GameObject* w = world.CreateTemplate("Gun");
    GameObject* muzzle = world.CreateTemplate("Muzzle", &w->transform());
    muzzle->transform().SetLocalPosition(Vec3(0, 0, 0.5f));
    world.CreateTemplate("ArmIK", &w->transform());
    auto* weapon = w->AddComponent<PrWeapon>();
    weapon->Type = static_cast<PrWeapon::WT>(type);
    weapon->FireRate = fireRate;
    weapon->Bullets = bullets;
    weapon->ShootFXPos = muzzle;
    weapon->useQuickReload = false;
    if (type != PrWeapon::Melee) {
        GameObject* b = world.CreateTemplate("Bullet");
        b->SetTag(Name("Bullets"));
        b->AddComponent<PrBullet>();
        templates_.push_back(b);
        weapon->BulletPrefab = b;
    }
    templates_.push_back(w);
    return w;
}

// This only fills in fields, so it has to be called before the enemy's first frame, for instance
// from the setup function.
void EnemyWorld::Arm(PrEnemyAI& ai, GameObject& weaponTemplate) {
    GameObject* hand = world.CreateObject("Hand", &ai.gameObject());
    hand->transform().SetLocalPosition(Vec3(0.3f, 1.2f, 0.3f));
    ai.WeaponGrip = hand;
    ai.AssignedWeapon = &weaponTemplate;
}

GameObject* EnemyWorld::Wall(const Vec3& center, const Vec3& size) {
    GameObject* go = world.CreateObject("Wall");
    go->SetLayer(14);
    go->transform().SetPosition(center);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
}

}  // namespace rescate::test

/*
 * Instantiates a random template at a random spawn point and waits for it to vanish before
 * counting down to the next. The reference in spawnedItem drives the cycle: while it holds an
 * object the timer stands still, and once it is empty Update runs the timer down and calls
 * SpawnItem. Start prepares the base meshes and one hidden effect per position.
 */
#include "objectives/PrItemsSpawner.h"

#include "objectives/PrPickupObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

namespace rescate {

RESCATE_REFLECT(PrItemsSpawner) {
    using C = PrItemsSpawner;
    r.field("items", &C::items)
        .field("spawnPositions", &C::spawnPositions)
        .field("spawnedItem", &C::spawnedItem)
        .field("settings", &C::settings)
        .field("weaponNames", &C::weaponNames)
        .field("spawnOnce", &C::spawnOnce)
        .field("timeAfterRespawn", &C::timeAfterRespawn)
        .field("timer", &C::timer)
        .field("baseMesh", &C::baseMesh)
        .field("spawnVFX", &C::spawnVFX)
        .field("actualSpawnVFX", &C::actualSpawnVFX);
}

void PrItemsSpawner::Start() {
    // A repeating spawner starts with a full wait, so its first item comes after timeAfterRespawn;
    // a spawnOnce one gets its item right here.
    timer = timeAfterRespawn;
    if (spawnOnce) SpawnItem();
    if (GameObject* base = baseMesh.get())
        for (const Ref<GameObject>& p : spawnPositions)
            if (GameObject* at = p.get()) world().Instantiate(*base, at->transform().position(), at->transform().rotation(), &at->transform());
    if (GameObject* vfx = spawnVFX.get()) {
        actualSpawnVFX.clear();
        for (const Ref<GameObject>& p : spawnPositions) {
            GameObject* at = p.get();
            GameObject* fx = at ? world().Instantiate(*vfx, at->transform().position() + Vec3(0, 1, 0), at->transform().rotation(), &at->transform())
                                : nullptr;
            if (fx) fx->SetActive(false);
            // An empty position still gets a null entry, so that effect i keeps belonging to
            // position i, as SpawnItem expects.
            actualSpawnVFX.push_back(fx);
        }
    }
}

void PrItemsSpawner::SpawnItem() {
    // Never two at once: a new item only where none lies.
    if (spawnedItem || items.empty()) return;
    Random& rnd = world().random();
    GameObject* tmpl = items[static_cast<size_t>(rnd.Range(0, static_cast<int>(items.size())))].get();
    // Leaves the timer below zero, so a repeating spawner draws again on the next frame.
    if (!tmpl) return;
    // The spawner's own place serves when there are no positions or the drawn one is empty.
    Transform* at = &transform();
    int index = -1;
    if (!spawnPositions.empty()) {
        index = rnd.Range(0, static_cast<int>(spawnPositions.size()));
        if (GameObject* p = spawnPositions[static_cast<size_t>(index)].get()) at = &p->transform();
    }
    // The item is placed at the point but parented to the spawner itself.
    GameObject* item = world().Instantiate(*tmpl, at->position(), at->rotation(), &transform());
    spawnedItem = item;
    if (index >= 0 && static_cast<size_t>(index) < actualSpawnVFX.size())
        if (GameObject* fx = actualSpawnVFX[static_cast<size_t>(index)].get()) {
            fx->SetActive(true);
            if (ParticleSystem* ps = fx->GetComponentInChildren<ParticleSystem>(true)) ps->Play();
        }
    timer = timeAfterRespawn;
    if (PrPlayerSettings* s = settings.get())
        if (PrPickupObject* p = item->GetComponent<PrPickupObject>()) {
            // Colours and names are handed over before Initialize, so they are in place when it
            // runs.
            p->ColorSetup = s;
            p->weaponNames = weaponNames;
            p->Initialize();
        }
}

void PrItemsSpawner::Update() {
    if (spawnOnce || spawnedItem) return;
    timer -= world().time().deltaTime;
    if (timer < 0) SpawnItem();
}

}  // namespace rescate

/*
 * Turns the world's active objects into one set of triangles for the navigation mesh build. Each
 * collider is filtered first, then writes world-space triangles into reused buffers, which are
 * appended to the caller's geometry without clearing what it already holds.
 */
#include "platform/navigation/NavSceneGeometry.h"

#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshStatic.h"
#include "platform/physics/Collider.h"

namespace rescate {

namespace {

// The order of the tests matters: a NavMeshStatic mark cannot bring back a disabled collider or a
// trigger, but it decides before the rigid body, agent, obstacle and layer tests are reached.
bool Walkable(const GameObject& go, const Collider& c, uint32_t layerMask) {
    if (!c.enabled() || c.isTrigger()) return false;
    if (const NavMeshStatic* mark = go.GetComponentInParent<NavMeshStatic>()) return !mark->exclude;
    // Things that move or carve are never baked in.
    if (c.attachedRigidbody() || go.GetComponentInParent<NavMeshAgent>() || go.GetComponentInParent<NavMeshObstacle>())
        return false;
    return (layerMask >> (go.layer() & 31)) & 1u;
}

}  // namespace

void GatherNavGeometry(World& world, uint32_t layerMask, NavGeometry& out) {
    std::vector<Collider*> colliders;
    std::vector<Vec3> verts;
    std::vector<int> indices;
    for (GameObject* go : world.objects()) {
        if (!go || !go->activeInHierarchy() || go->destroying()) continue;
        colliders.clear();
        go->GetComponents<Collider>(colliders);
        for (Collider* c : colliders) {
            if (!Walkable(*go, *c, layerMask)) continue;
            verts.clear();
            indices.clear();
            c->AppendWorldTriangles(verts, indices);
            // Taken before the vertices go in, since the indices count from 0 within this
            // collider: with 100 vertices already gathered, index 2 becomes 102.
            const int base = out.vertexCount();
            for (const Vec3& v : verts) out.AddVertex(v);
            for (size_t i = 0; i + 2 < indices.size(); i += 3)
                out.AddTriangle(base + indices[i], base + indices[i + 1], base + indices[i + 2]);
        }
    }
}

}  // namespace rescate

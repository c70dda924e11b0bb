/*
 * Moves its object to random whole-metre positions on Awake until an overlap query there finds no
 * collider or the tries run out. Awake and MyCollisions work together through the transform and
 * the colisiona flag: one moves the object, the other tests where it now stands and sets the flag
 * that repeats or ends the loop.
 */
#include "objectives/moverObjetivoaBuscar.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace rescate {

RESCATE_REFLECT(moverObjetivoaBuscar) {
    using C = moverObjetivoaBuscar;
    r.field("m_Started", &C::m_Started)
        .field("m_LayerMask", &C::m_LayerMask)
        .field("colisiona", &C::colisiona)
        .field("maxAttempts", &C::maxAttempts)
        .field("minX", &C::minX)
        .field("maxX", &C::maxX)
        .field("minZ", &C::minZ)
        .field("maxZ", &C::maxZ);
}

void moverObjetivoaBuscar::Awake() {
    Random& rnd = world().random();
    int attempts = 0;
    while (colisiona) {
        if (attempts++ >= maxAttempts) {
            Log::Warn("No free place found for " + gameObject().name() + " after " + std::to_string(maxAttempts) +
                      " tries; it stays at the last one");
            // On this path m_Started stays false and colisiona stays true, which tells a failed
            // search from a finished one.
            return;
        }
        // The + 1 keeps maxX itself in reach: with the defaults the call is Range(-6, 164).
        const int x = rnd.Range(minX, maxX + 1);
        const int z = rnd.Range(minZ, maxZ + 1);
        transform().SetPosition(Vec3(float(x), 0, float(z)));
        MyCollisions();
    }
    m_Started = true;
}

void moverObjetivoaBuscar::MyCollisions() {
    colisiona = false;
    PhysicsWorld::Of(world()).OverlapBox(transform().position(), transform().localScale() * 2.0f, math::Identity, found_,
                                         static_cast<unsigned>(m_LayerMask));
    for (size_t i = 0; i < found_.size(); ++i) {
        Log::Info("Hit : " + found_[i]->gameObject().name() + std::to_string(i));
        colisiona = true;
    }
    found_.clear();
}

}  // namespace rescate

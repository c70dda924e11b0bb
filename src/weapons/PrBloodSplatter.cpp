/*
 * Marks surfaces near a hurt body with blood particles. Awake finds the particle system and builds
 * two helper objects, the ray origin and its aim point; each Splat message then casts a handful of
 * scattered rays between them. One shared particle system is moved to each hit in turn and emits a
 * single particle there, so Splat does nothing useful until Awake has run.
 */
#include "weapons/PrBloodSplatter.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "weapons/TagsAndMessages.h"
#include "weapons/WeaponPhysics.h"

namespace rescate {

RESCATE_REFLECT(PrBloodSplatter) {
    r.field("rayDir", &PrBloodSplatter::rayDir)
        .field("rayTarget", &PrBloodSplatter::rayTarget)
        .field("directionRandom", &PrBloodSplatter::directionRandom)
        .field("finalOrientation", &PrBloodSplatter::finalOrientation)
        .field("splatNumber", &PrBloodSplatter::splatNumber)
        .field("particles", &PrBloodSplatter::particles)
        .field("splatLayers", &PrBloodSplatter::splatLayers)
        .message<&PrBloodSplatter::Splat>("Splat");
}

void PrBloodSplatter::Awake() {
    particles = gameObject().GetComponentInChildren<ParticleSystem>(true);
    if (ParticleSystem* ps = particles.get()) {
        // Warm-up, so the first real splat costs no first-use set-up.
        ps->Emit(1);
        ps->Clear(true);
    }
    World& w = world();
    Transform& t = transform();
    GameObject* from = w.CreateObject("rayDir", &gameObject());
    // For an unrotated body at the origin this lands at (0, 1.5, -0.5), and the aim point below at
    // (0, 1, -2.5). The aim point hangs under the origin, which hangs under this object, so both
    // follow the body's moves and turns.
    from->transform().SetPositionAndRotation(t.position() + t.up() * 1.5f - t.forward() * 0.5f, t.rotation());
    GameObject* to = w.CreateObject("rayTarget", from);
    Transform& f = from->transform();
    to->transform().SetPositionAndRotation(f.position() - f.forward() * 2.0f - t.up() * 0.5f, t.rotation());
    rayDir = from;
    rayTarget = to;
}

void PrBloodSplatter::Splat() {
    if (splatNumber <= 0 || !rayDir || !rayTarget) return;
    World& w = world();
    Random& rnd = w.random();
    const float d = directionRandom;
    const Vec3 origin = rayDir->transform().position();
    for (int i = 0; i < splatNumber; ++i) {
        // Sideways spread is even, but height only drops: with d = 5, x and z vary by up to 5
        // either way and y by 0 to 20 downwards, which favours the floor.
        const Vec3 aim = rayTarget->transform().position() +
                         Vec3(rnd.Range(-d, d), rnd.Range(-4 * d, 0.0f), rnd.Range(-d, d));
        finalOrientation = math::Normalized(aim - origin) * 10.0f;
        WeaponRayHit hit;
        if (!WeaponPhysics::Raycast(w, origin, finalOrientation, 10, static_cast<unsigned>(splatLayers), hit)) continue;
        const Name tag = hit.object->tag();
        // A ray that meets a body is spent without a mark; it is not cast again behind it.
        if (tag == tags::Player || tag == tags::Enemy) continue;
        ParticleSystem* ps = particles.get();
        if (!ps) continue;
        Transform& pt = ps->transform();
        // The rotation must come first: forward then equals the surface normal, and the small
        // offset below lifts the mark off the surface instead of into it.
        pt.SetRotation(math::LookRotation(hit.normal));
        const Vec3 onWall = hit.point + pt.forward() * 0.025f;
        pt.SetPosition(onWall);
        EmitParams p;
        p.hasPosition = true;
        p.position = onWall + Vec3(0, rnd.Range(0.01f, 0.03f), 0);
        // A local-space system reads positions relative to its own transform, so this conversion
        // has to follow the move and turn above.
        if (ps->simulationSpace == ParticleSpace::Local) p.position = pt.InverseTransformPoint(p.position);
        p.hasRotation3D = true;
        p.rotation3D = math::EulerAngles(pt.rotation());
        ps->Emit(p, 1);
    }
}

}  // namespace rescate

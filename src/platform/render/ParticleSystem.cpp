/*
 * Simulates particles on the CPU and turns them into quads. Update passes the frame time to
 * Simulate, which ages and moves the living particles first and then, while the system plays,
 * emits new ones through EmitOne. Playing and being visible are separate states: Stop only ends
 * emission, and BuildGeometry draws whatever is still in the shared particle list. Positions and
 * velocities are stored in the chosen simulation space, so emission, gravity and drawing each have
 * to convert accordingly.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

RESCATE_ENUM_NAMES(rescate::ParticleShape, "Cone", "Sphere", "Point");
RESCATE_ENUM_NAMES(rescate::ParticleSpace, "Local", "World");

namespace rescate {

RESCATE_REFLECT(ParticleSystem) {
    r.field("duration", &ParticleSystem::duration);
    r.field("loop", &ParticleSystem::loop);
    r.field("playOnAwake", &ParticleSystem::playOnAwake);
    r.field("startDelay", &ParticleSystem::startDelay);
    r.field("startLifetime", &ParticleSystem::startLifetime);
    r.field("startSpeed", &ParticleSystem::startSpeed);
    r.field("startSize", &ParticleSystem::startSize);
    r.field("startColor", &ParticleSystem::startColor);
    r.field("endColor", &ParticleSystem::endColor);
    r.field("endSizeFactor", &ParticleSystem::endSizeFactor);
    r.field("gravityModifier", &ParticleSystem::gravityModifier);
    r.field("rateOverTime", &ParticleSystem::rateOverTime);
    r.field("burstCount", &ParticleSystem::burstCount);
    r.field("maxParticles", &ParticleSystem::maxParticles);
    r.field("shape", &ParticleSystem::shape);
    r.field("shapeAngle", &ParticleSystem::shapeAngle);
    r.field("shapeRadius", &ParticleSystem::shapeRadius);
    r.field("simulationSpace", &ParticleSystem::simulationSpace);
    r.message<&ParticleSystem::PlayMessage>("Play");
    r.message<&ParticleSystem::StopMessage>("Stop");
    r.message<&ParticleSystem::ClearMessage>("Clear");
}

void ParticleSystem::Awake() {
    // Each system draws its own numbers, so effects never shift the game's random sequence.
    random_.Seed(0x9E3779B97F4A7C15ull ^ handleIndex());
    Reserve();
}

void ParticleSystem::OnPoolReset() {
    // A pooled effect's next life starts as a fresh one: nothing flying, not yet played.
    particles_.clear();
    // Play skips a system that is already playing, so with this left true the next Play would not
    // rewind the clock or the burst.
    playing_ = false;
    time_ = 0;
    emitCarry_ = 0;
    burstDone_ = false;
    Reserve();
}

// Clamps a negative limit to 0 and grows the storage to the limit, so that adding particles does
// not reallocate. It never shrinks the storage.
void ParticleSystem::Reserve() {
    maxParticles = std::max(0, maxParticles);
    if (particles_.capacity() < static_cast<size_t>(maxParticles)) particles_.reserve(static_cast<size_t>(maxParticles));
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    // Only this system, because a child system has its own playOnAwake, which playing with
    // children would override.
    if (playOnAwake) Play(false);
}

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    // Children of inactive objects are reached too: a pooled effect is played right after it
    // is activated, and its children's systems must start with it.
    struct Walk {
        // Goes depth first, an object's own systems before those of its children. The IsA test is
        // what makes the cast below valid.
        static void Visit(Transform& t, F& fn) {
            for (Behaviour* b : t.gameObject().behaviours())
                if (!b->destroyed() && b->classInfo().IsA(ParticleSystem::StaticClass()))
                    fn(*static_cast<ParticleSystem*>(b));
            for (Transform* c : t.children()) Visit(*c, fn);
        }
    };
    Walk::Visit(transform(), f);
}

// Starts from time zero, so the delay and the burst run again. A system already playing keeps its
// clock, and particles still flying from an earlier run stay.
void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
        if (!p.playing_) {
            p.playing_ = true;
            p.time_ = 0;
            p.emitCarry_ = 0;
            p.burstDone_ = false;
        }
    });
}

// Living particles fly on until their lifetime ends; Clear is what removes them at once.
void ParticleSystem::Stop(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) { p.playing_ = false; });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne(nullptr);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
    for (int i = 0; i < count; ++i) EmitOne(&params);
}

// Adds one particle from the system's settings, then applies the overrides in ep, if given. At the
// limit the new particle is dropped and the old ones stay.
void ParticleSystem::EmitOne(const EmitParams* ep) {
    // Repeated here because maxParticles is a public field and may have changed since Awake.
    Reserve();
    if (particles_.size() >= static_cast<size_t>(maxParticles)) return;
    // Direction and start point in the object's space.
    Vec3 dir(0, 0, 1), start(0);
    switch (shape) {
        case ParticleShape::Cone: {
            // One disc point c sets both the start and the tilt, so particles fan out from the
            // axis. With shapeAngle 25, a point on the rim tilts by 25 degrees and one halfway out
            // by about 13.
            float a = math::Clamp(shapeAngle, 0.0f, 90.0f) * math::kDeg2Rad;
            Vec2 c = random_.InsideUnitCircle();
            dir = math::Normalized(Vec3(c.x * std::sin(a), c.y * std::sin(a), std::cos(a)));
            start = Vec3(c.x, c.y, 0) * shapeRadius;
            break;
        }
        case ParticleShape::Sphere:
            dir = random_.OnUnitSphere();
            start = dir * (shapeRadius * random_.Value());
            break;
        case ParticleShape::Point: dir = random_.OnUnitSphere(); break;
    }
    Particle p;
    const Transform& t = transform();
    if (simulationSpace == ParticleSpace::World) {
        p.position = t.position() + t.rotation() * start;
        p.velocity = t.rotation() * dir * startSpeed;
    } else {
        p.position = start;
        p.velocity = dir * startSpeed;
    }
    p.age = 0;
    p.lifetime = startLifetime;
    p.size = startSize;
    p.rotation = Quat(1, 0, 0, 0);
    p.oriented = false;
    if (ep) {
        // Overrides replace the computed values as they are, with no turn by the object's
        // rotation, so they must already be in the simulation space.
        if (ep->hasPosition) p.position = ep->position;
        if (ep->hasVelocity) p.velocity = ep->velocity;
        if (ep->hasRotation3D) {
            p.rotation = math::Euler(ep->rotation3D);
            p.oriented = true;
        }
        if (ep->startSize >= 0) p.size = ep->startSize;
        if (ep->startLifetime >= 0) p.lifetime = ep->startLifetime;
    }
    particles_.push_back(p);
}

void ParticleSystem::Update() { Simulate(world().time().deltaTime); }

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move; dead particles are swapped out (order does not matter when drawing).
    Vec3 gravity = Vec3(0, -9.81f, 0) * gravityModifier;
    // Local velocities turn with the object when drawn, so world-down gravity is first turned into
    // the object's space.
    if (simulationSpace == ParticleSpace::Local) gravity = glm::inverse(transform().rotation()) * gravity;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle now sits at index i and has not been stepped yet, so the loop
            // continues without advancing i.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!playing_) return;
    time_ += dt;
    float active = time_ - startDelay;
    if (active < 0) return;
    // Comes before the duration check, so a one-shot system still gets its burst when a single
    // step passes its whole duration.
    if (!burstDone_) {
        burstDone_ = true;
        Emit(burstCount);
    }
    if (!loop && active > duration) {
        playing_ = false;
        return;
    }
    // The fraction is carried over so that low rates still emit. At 10 per second and steps of
    // 0.25 s, the first step gives 2.5, emits 2 and keeps 0.5; the next reaches 3 and emits 3.
    emitCarry_ += rateOverTime * dt;
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
    if (loop && active > duration) {
        // Subtracting keeps the overshoot and does not repeat the delay. With delay 1 and duration
        // 5, time 6.1 becomes 1.1, which is 0.1 into the next cycle; its burst comes with the next
        // step.
        time_ -= duration;
        burstDone_ = false;
    }
}

bool ParticleSystem::BuildGeometry(DynamicGeometry& out, const ViewInfo& view, Vec3& sortPoint) {
    if (particles_.empty()) return false;
    const Mat4& m = transform().localToWorld();
    const Quat objRot = transform().rotation();
    bool local = simulationSpace == ParticleSpace::Local;
    sortPoint = transform().position();
    for (const Particle& p : particles_) {
        // The part of life used up, 0 to 1; a lifetime of 0 counts as finished and avoids the
        // division.
        float f = p.lifetime > 0 ? p.age / p.lifetime : 1;
        // Half the edge length, as the corners lie on both sides of the centre. Size 0.5 with
        // endSizeFactor 2 at mid-life gives 0.5 * 1.5 * 0.5 = 0.375.
        float half = p.size * math::LerpUnclamped(1.0f, endSizeFactor, f) * 0.5f;
        uint32_t rgba = PackColor(math::Lerp(startColor, endColor, f));
        Vec3 c = local ? Vec3(m * Vec4(p.position, 1)) : p.position;
        Vec3 r, u;
        if (p.oriented) {
            Quat q = local ? objRot * p.rotation : p.rotation;
            r = q * math::Right;
            u = q * math::Up;
        } else {
            r = view.right;
            u = view.up;
        }
        r *= half;
        u *= half;
        out.Quad(c - r - u, c + r - u, c + r + u, c - r + u, rgba);
    }
    return true;
}

}  // namespace rescate

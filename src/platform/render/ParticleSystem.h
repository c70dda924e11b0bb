#pragma once
// Particles: emitted over time and in bursts from a cone, sphere or point, moving with a
// speed and gravity, sized and coloured over their life, drawn as camera-facing quads (or
// as quads turned by their own rotation when emitted with one, like decals on a wall).
// Play, Stop and Clear reach the systems on child objects too unless asked otherwise.
#include <vector>

#include "platform/core/Random.h"
#include "platform/render/Renderer.h"

namespace rescate {

enum class ParticleShape { Cone, Sphere, Point };
enum class ParticleSpace { Local, World };

struct EmitParams {
    bool hasPosition = false;
    Vec3 position{0};  // in the simulation space
    bool hasRotation3D = false;
    Vec3 rotation3D{0};  // Euler degrees
    bool hasVelocity = false;
    Vec3 velocity{0};
    float startSize = -1;      // < 0: the system's
    float startLifetime = -1;  // < 0: the system's
};

class ParticleSystem : public Renderer {
    RESCATE_CLASS(ParticleSystem, Renderer)
public:
    ParticleSystem() : Renderer(RenderKind::Particles) {}
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float startDelay = 0;
    float startLifetime = 1;
    float startSpeed = 5;
    float startSize = 0.5f;
    Color startColor = Color::White();
    Color endColor = Color::White();  // colour at the end of life (blended from startColor)
    float endSizeFactor = 1;          // size at the end of life, times the start size
    float gravityModifier = 0;
    float rateOverTime = 10;  // particles per second while playing
    int burstCount = 0;       // particles emitted at once when playing starts
    int maxParticles = 1000;
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25;   // cone half angle, degrees
    float shapeRadius = 0.1f;
    ParticleSpace simulationSpace = ParticleSpace::Local;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);
    void Emit(const EmitParams& params, int count);
    bool isPlaying() const { return playing_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    // Message forms (no argument: with children).
    void PlayMessage() { Play(true); }
    void StopMessage() { Stop(true); }
    void ClearMessage() { Clear(true); }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnPoolReset() override;
    bool BuildGeometry(DynamicGeometry& out, const ViewInfo& view, Vec3& sortPoint) override;

    // Advances the simulation; Update calls it with the frame time.
    void Simulate(float dt);

private:
    struct Particle {
        Vec3 position, velocity;
        float age, lifetime, size;
        Quat rotation;
        bool oriented;
    };
    template <class F>
    void ForSelfAndChildren(bool withChildren, F f);
    void EmitOne(const EmitParams* params);
    void Reserve();

    std::vector<Particle> particles_;
    Random random_{1};
    bool playing_ = false;
    float time_ = 0;       // since Play
    float emitCarry_ = 0;  // fraction of a particle owed by the rate
    bool burstDone_ = false;
};

}  // namespace rescate

#pragma once
// Sprays blood on the walls and floors behind a hurt character or enemy: on "Splat" a few
// rays leave from above and behind the body towards a random point further back and lower,
// and a blood particle sticks wherever one lands on a surface that is not a body. The
// particles live in the first particle system below this object, so their number is bounded
// by that system's maxParticles.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/ParticleSystem.h"

namespace rescate {

class PrBloodSplatter : public Behaviour {
    RESCATE_CLASS(PrBloodSplatter, Behaviour)
public:
    Ref<GameObject> rayDir;        // where the rays start
    Ref<GameObject> rayTarget;     // the point they aim at
    float directionRandom = 5;     // metres of random spread of the aim point
    Vec3 finalOrientation{0};      // direction of the last ray, 10 m long
    int splatNumber = 5;           // rays per splat
    Ref<ParticleSystem> particles; // the blood marks
    // Layers blood sticks to: bit i is layer i. The default is "Default" and layer 8; the game's
    // templates name their own surfaces, since their walls and floors sit on their own layers.
    int splatLayers = 257;

    void Awake() override;
    void Splat();
};

}  // namespace rescate

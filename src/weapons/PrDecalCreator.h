#pragma once
// Drops a decal (a scorch or a blood pool) on the surface below its object when the object
// appears: turned at random about the vertical, grown at random, stuck to what it lies on.
// A scene keeps at most `maxDecals` of them; beyond that the oldest gives way, so a long
// fight grows neither memory nor draw time.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class PrDecalCreator : public Behaviour {
    RESCATE_CLASS(PrDecalCreator, Behaviour)
public:
    Ref<GameObject> DecalMesh;        // the decal template
    Vec3 Direction{0, -1, 0};         // of the placing ray
    Vec3 Offset{0, 0.05f, 0};         // from the surface point, metres
    float RandomRotation = 180;       // degrees, at most either way about the vertical
    float RandomScale = 1;            // at most this much added to the decal's scale
    int maxDecals = 64;               // alive in the scene at once [1..]

    void Start() override;

    // Decals alive in `world` that creators made.
    static int AliveDecals(World& world);
};

}  // namespace rescate

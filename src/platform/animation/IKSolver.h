#pragma once
// The two solvers of the IK pass: a two-bone limb reaching for a goal and a head turning
// toward a point. They move bones through their world rotations, so any parent chain works.
#include "platform/core/Math.h"

namespace rescate {

class Transform;

namespace ik {

// Bends `upper` (shoulder/hip) and `middle` (elbow/knee) so that `end` (hand/foot) reaches
// `goal`, keeping the limb's current bend plane; out of reach, the limb points straight at
// it. weight [0..1] blends from the animated pose to the goal.
void SolveTwoBone(Transform& upper, Transform& middle, Transform& end, const Vec3& goal, float weight);

// Turns `bone` so its forward axis points toward `target`, by `weight` [0..1] of the way and
// at most `maxDegrees`.
void LookAt(Transform& bone, const Vec3& target, float weight, float maxDegrees);

}  // namespace ik
}  // namespace rescate

#include "platform/animation/IKSolver.h"

#include <cmath>

#include "platform/core/Transform.h"

namespace rescate::ik {

void SolveTwoBone(Transform& upper, Transform& middle, Transform& end, const Vec3& goalIn, float weight) {
    weight = math::Clamp01(weight);
    if (weight <= 0) return;
    const Vec3 a = upper.position();
    const Vec3 b = middle.position();
    const Vec3 c = end.position();
    const Vec3 goal = math::Lerp(c, goalIn, weight);
    const float lenAB = glm::length(b - a);
    const float lenBC = glm::length(c - b);
    if (lenAB < 1e-5f || lenBC < 1e-5f) return;
    const Vec3 toGoal = goal - a;
    const float reach = math::Clamp(glm::length(toGoal), std::fabs(lenAB - lenBC) + 1e-4f, lenAB + lenBC - 1e-4f);

    // First open or close the middle joint to the angle that puts the end `reach` away from a.
    Vec3 axis = glm::cross(a - b, c - b);
    if (glm::length(axis) < 1e-6f) {
        // A straight limb has no bend plane of its own: bend it toward the goal, or failing
        // that about an axis across the upper bone.
        const Vec3 limb = c - a;
        for (const Vec3& v : {goal - a, upper.rotation() * math::Up, upper.rotation() * math::Forward}) {
            axis = glm::cross(v, limb);
            if (glm::length(axis) > 1e-6f) break;
        }
        if (glm::length(axis) < 1e-6f) return;
    }
    axis = glm::normalize(axis);
    const float cosNow = math::Clamp(glm::dot(glm::normalize(a - b), glm::normalize(c - b)), -1.0f, 1.0f);
    const float cosWant = math::Clamp((lenAB * lenAB + lenBC * lenBC - reach * reach) / (2 * lenAB * lenBC), -1.0f, 1.0f);
    const float delta = std::acos(cosWant) - std::acos(cosNow);
    const Quat bend = glm::angleAxis(delta, axis);
    middle.SetRotation(glm::normalize(bend * middle.rotation()));

    // Then swing the whole limb about a so the end lies on the line toward the goal.
    const Vec3 endNow = end.position() - a;
    if (glm::length(endNow) < 1e-6f || glm::length(toGoal) < 1e-6f) return;
    const Quat swing = math::FromToRotation(endNow, toGoal);
    upper.SetRotation(glm::normalize(swing * upper.rotation()));
}

void LookAt(Transform& bone, const Vec3& target, float weight, float maxDegrees) {
    weight = math::Clamp01(weight);
    if (weight <= 0) return;
    const Vec3 to = target - bone.position();
    if (glm::length(to) < 1e-5f) return;
    const Vec3 fwd = bone.rotation() * math::Forward;
    float angle = math::Angle(fwd, to);
    if (angle < 1e-3f) return;
    float turn = std::min(angle, maxDegrees) * weight;
    Quat full = math::FromToRotation(fwd, to);
    bone.SetRotation(glm::normalize(math::Slerp(math::Identity, full, turn / angle) * bone.rotation()));
}

}  // namespace rescate::ik

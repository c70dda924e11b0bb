/*
 * Pins down the conventions that the rest of the code relies on for rotations, angles and
 * animation curves: axis directions, the order of Euler turns, angle ranges and clamping. Results
 * are compared within a tolerance where rounding is expected.
 */
#include <gtest/gtest.h>

#include "platform/core/Curve.h"
#include "platform/core/Math.h"

namespace rescate::test {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, LeftHandedYUpConventions) {
    // A positive turn about y takes forward to the right.
    ExpectNear(math::Euler(0, 90, 0) * math::Forward, math::Right);
    // A positive turn about x takes forward down.
    ExpectNear(math::Euler(90, 0, 0) * math::Forward, math::Down);
    // z applies first, then x, then y.
    Quat q = math::Euler(30, 60, 45);
    // In a quaternion product the rightmost factor acts first, so this spells out z, x, y.
    Quat manual = math::AngleAxis(60, math::Up) * math::AngleAxis(30, math::Right) * math::AngleAxis(45, math::Forward);
    EXPECT_NEAR(math::Angle(q, manual), 0.0f, 1e-3f);
    ExpectNear(math::EulerAngles(q), Vec3(30, 60, 45), 1e-2f);
    // Angles come back within one positive turn: -10 reads as 350 and 370 as 10.
    ExpectNear(math::EulerAngles(math::Euler(-10, 370, 0)), Vec3(350, 10, 0), 1e-2f);
}

TEST(Math, LookRotationAndAngles) {
    Quat q = math::LookRotation(Vec3(1, 0, 0));
    ExpectNear(q * math::Forward, math::Right);
    ExpectNear(q * math::Up, math::Up);
    ExpectNear(math::LookRotation(math::Up) * math::Forward, math::Up);  // degenerate up
    EXPECT_NEAR(math::Angle(Vec3(1, 0, 0), Vec3(0, 0, 1)), 90.0f, 1e-3f);
    EXPECT_NEAR(math::SignedAngle(math::Forward, math::Right, math::Up), 90.0f, 1e-3f);
    // The short way round is taken across 360: +20, not -340. Moving 5 along it then gives 355.
    EXPECT_NEAR(math::DeltaAngle(350, 10), 20.0f, 1e-4f);
    EXPECT_NEAR(math::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
    EXPECT_FLOAT_EQ(math::Lerp(0, 10, 1.5f), 10.0f);  // clamped
    ExpectNear(math::MoveTowards(Vec3(0), Vec3(10, 0, 0), 3), Vec3(3, 0, 0));
    EXPECT_NEAR(math::Angle(math::RotateTowards(math::Identity, math::Euler(0, 90, 0), 30), math::Identity), 30.0f, 1e-2f);
}

TEST(Curve, HermiteBetweenKeysClampedAtTheEnds) {
    Curve linear = Curve::Linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(linear.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(linear.Evaluate(1), 2);
    EXPECT_FLOAT_EQ(linear.Evaluate(5), 4);
    Curve ease({{0, 0, 0, 0}, {1, 1, 0, 0}});  // flat tangents: smoothstep
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
    // 3t² - 2t³ at t = 0.25 is 0.1875 - 0.03125 = 0.15625; a straight line would give 0.25.
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);
    // A curve without keys evaluates to 0.
    EXPECT_FLOAT_EQ(Curve().Evaluate(3), 0);
}

}  // namespace
}  // namespace rescate::test

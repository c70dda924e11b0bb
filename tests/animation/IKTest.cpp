#include <gtest/gtest.h>

#include "animation/AnimTestKit.h"

namespace rescate::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class IKTest : public ::testing::Test {
protected:
    void SetUp() override {
        hero = MakeRig(world);
        animator = hero->AddComponent<Animator>();
        // A still pose, so that the shoulder and head stay where the rig put them.
        animator->controller = MakeController(world, R"({"layers": [{"name": "Base", "states": {"Still": {}}}]})");
        driver = hero->AddComponent<IKDriver>();
        hand = animator->GetBoneTransform("LeftHand");
        shoulder = animator->GetBoneTransform("LeftArm");
        ASSERT_TRUE(hand && shoulder);
    }
    World world;
    GameObject* hero = nullptr;
    Animator* animator = nullptr;
    IKDriver* driver = nullptr;
    Transform* hand = nullptr;
    Transform* shoulder = nullptr;
};

TEST_F(IKTest, HandReachesTheGoalOrPointsAtItWhenOutOfReach) {
    world.Step(kFrame);
    const Vec3 rest = hand->position();
    const Vec3 s = shoulder->position();
    const float armLength = 0.3f + glm::length(Vec3(-0.25f, 0, 0.1f));
    struct Case {
        Vec3 goal;
        float weight;
    } cases[] = {
        {s + Vec3(-0.2f, -0.3f, 0.2f), 1},  // in reach, below and ahead
        {s + Vec3(0.1f, 0.2f, 0.35f), 1},   // across the chest
        {s + Vec3(-2, 0, 1), 1},            // far out of reach
        {s + Vec3(-0.2f, -0.3f, 0.2f), 0.5f},
        {s + Vec3(-0.2f, -0.3f, 0.2f), 0},
    };
    for (const Case& c : cases) {
        driver->handGoal = c.goal;
        driver->handWeight = c.weight;
        world.Step(kFrame);
        const Vec3 want = glm::length(c.goal - s) <= armLength ? math::Lerp(rest, c.goal, c.weight) : c.goal;
        if (glm::length(c.goal - s) <= armLength) {
            EXPECT_LT(glm::length(hand->position() - want), 0.01f) << "weight " << c.weight;
        } else {
            // Straight out along the line to the goal, as far as the arm goes.
            EXPECT_NEAR(glm::length(hand->position() - s), armLength, 0.01f);
            EXPECT_LT(math::Angle(hand->position() - s, c.goal - s), 1.0f);
        }
        // The upper arm and forearm keep their lengths.
        EXPECT_NEAR(glm::length(animator->GetBoneTransform("LeftForeArm")->position() - s), 0.3f, 1e-4f);
    }
    // A straight arm (the right one) bends too.
    Transform* right = animator->GetBoneTransform("RightHand");
    const Vec3 rs = animator->GetBoneTransform("RightArm")->position();
    driver->SetEnabled(false);
    auto* rightDriver = hero->AddComponent<RightHandDriver>();
    rightDriver->goal = rs + Vec3(0.3f, 0, 0.3f);
    world.Step(kFrame);
    EXPECT_LT(glm::length(right->position() - rightDriver->goal), 0.01f);
    rightDriver->SetEnabled(false);
    driver->SetEnabled(true);
    world.Step(kFrame);

    // Goals are per step: a behaviour that stops setting them leaves the animated pose.
    driver->SetEnabled(false);
    world.Step(kFrame);
    EXPECT_LT(glm::length(hand->position() - rest), 1e-4f);
}

TEST_F(IKTest, HandRotationAndLookAtFollowTheirGoals) {
    driver->handGoal = hand->position();
    driver->handRotation = math::Euler(0, 0, 45);
    driver->handRotationWeight = 1;
    Transform* head = animator->GetBoneTransform("Head");
    driver->lookAt = head->position() + Vec3(3, 0, 3);  // 45 degrees to the right
    driver->lookWeight = 1;
    world.Step(kFrame);
    EXPECT_LT(math::Angle(hand->rotation(), driver->handRotation), 0.1f);
    EXPECT_LT(math::Angle(head->forward(), Vec3(1, 0, 1)), 0.5f);
    EXPECT_GT(driver->passes, 0);
    // With the goals at weight 0 the head follows the animation only.
    driver->lookWeight = 0;
    driver->handRotationWeight = 0;
    world.Step(kFrame);
    EXPECT_LT(math::Angle(head->forward(), math::Forward), 0.01f);
}

}  // namespace
}  // namespace rescate::test

/*
 * Builds small scenes, steps them through the physics world and checks where bodies end up and how
 * fast they move. Most tests share a fixture that starts without gravity: they place objects with
 * Box and Ball, push them through their Rigidbody, call Steps and read transforms and velocities
 * back. The twist limit test makes its own World for each direction and steps it directly. Several
 * tests run a control beside the subject, such as a body free to turn or a crate with ordinary
 * friction, so that a scene where nothing happens cannot pass.
 */
#include "physics/PhysicsFixture.h"

#include "platform/physics/CharacterJoint.h"

namespace rescate::test {
namespace {

// With no gravity a body that nothing pushes stays exactly where it was put, which lets tests
// compare positions and velocities with exact values. Tests that need weight set -9.81 themselves.
// The base set-up runs first, so the zero set here is what a test starts from.
class Bodies : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        physics().SetGravity({0, 0, 0});
    }
};

// Both bodies get the same pushes, and the free one proves that those pushes are strong enough to
// turn a body.
TEST_F(Bodies, FrozenRotationNeverTurns) {
    physics().SetGravity({0, -9.81f, 0});
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Box("Step", {0.6f, 0.2f, 0}, {1, 0.4f, 4});  // lands on the edge of this
    GameObject* free = Ball("Free", {-10, 3, 0}, 0.5f);
    free->AddComponent<BoxCollider>();
    GameObject* frozen = world.CreateObject("Frozen");
    frozen->transform().SetPosition({0, 3, 0});
    frozen->AddComponent<BoxCollider>();
    auto* rb = frozen->AddComponent<Rigidbody>();
    rb->SetFreezeRotation(true);
    for (Rigidbody* b : {rb, free->GetComponent<Rigidbody>()}) {
        // The push is applied off the body's position, so it turns as well as moves: the arm (0,
        // 0.5, 0.5) crossed with (30, 0, 10) gives an angular impulse of (5, 15, -15) about that
        // position.
        b->AddForceAtPosition({30, 0, 10}, b->transform().position() + Vec3(0, 0.5f, 0.5f), ForceMode::Impulse);
        b->AddTorque({5, 5, 5}, ForceMode::Impulse);
    }
    for (int i = 0; i < 120; ++i) {
        Steps(1);
        // Checked after each step, since a body that turned and came back would pass a single
        // check at the end.
        ASSERT_LT(math::Angle(frozen->transform().rotation(), math::Identity), 1e-3f) << "step " << i;
    }
    EXPECT_GT(math::Angle(free->transform().rotation(), math::Identity), 5.0f);  // the test can tell
    EXPECT_GT(math::Distance(frozen->transform().position(), {0, 3, 0}), 1.0f);   // it did move
}

TEST_F(Bodies, ForceModesChangeVelocityAsGameEnginesDo) {
    // A mass of 2 separates the modes that divide by mass from those that do not, and the step of
    // 0.02 s separates the lasting pushes from the instant ones. The four expected speeds are 0.1,
    // 0.2, 5 and 10, so no two modes can be mixed up unnoticed.
    struct Case {
        ForceMode mode;
        float mass;
        float expectVx;  // after one step of 0.02 s with 10 units along x
    } cases[] = {
        {ForceMode::Force, 2, 10 * 0.02f / 2},
        {ForceMode::Acceleration, 2, 10 * 0.02f},
        {ForceMode::Impulse, 2, 10 / 2.0f},
        {ForceMode::VelocityChange, 2, 10},
    };
    for (const Case& c : cases) {
        GameObject* b = Ball("B", {0, 0, 0}, 0.5f, c.mass);
        auto* rb = b->GetComponent<Rigidbody>();
        rb->AddForce({10, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expectVx, 1e-3) << int(c.mode);
        // Removed at once, because the next ball is made at the same spot and would otherwise
        // overlap this one and be pushed away.
        world.DestroyImmediate(b);
    }
    // Relative torque turns about the body's own axis.
    GameObject* spinner = Ball("Spinner", {0, 0, 0}, 0.5f);
    spinner->transform().SetRotation(math::Euler(0, 0, 90));  // own y is world -x
    auto* rb = spinner->GetComponent<Rigidbody>();
    // Drag would eat into the spin during the step and spoil the comparison with exactly one unit.
    rb->SetAngularDrag(0);
    rb->AddRelativeTorque({0, 1, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(rb->angularVelocity().x, -1, 1e-3);
    EXPECT_NEAR(rb->angularVelocity().y, 0, 1e-3);
}

// The blast sits at the origin with strength 20, radius 2 and a lift of 0.25. The balls stand at
// distances 1, 1.6 and 2.1.
TEST_F(Bodies, ExplosionPushesNearHarderThanFarAndNothingBeyondTheRadius) {
    GameObject* near = Ball("Near", {1, 0, 0}, 0.2f);
    GameObject* far = Ball("Far", {0, 0, -1.6f}, 0.2f);
    // The ball's surface begins at 1.9, inside the radius of 2, yet it must get nothing: the range
    // is measured to the body, not to the nearest point of its collider.
    GameObject* out = Ball("Out", {0, 0, 2.1f}, 0.2f);
    for (GameObject* g : {near, far, out})
        g->GetComponent<Rigidbody>()->AddExplosionForce(20, {0, 0, 0}, 2, 0.25f, ForceMode::Impulse);
    // No step runs between the blast and these reads, so the impulse has to show in the velocity
    // immediately.
    Vec3 vn = near->GetComponent<Rigidbody>()->velocity();
    Vec3 vf = far->GetComponent<Rigidbody>()->velocity();
    // The whole length of the velocity is compared, 10 for the near ball and 4 for the far one.
    // The lift may therefore tilt the push but must not add to its strength or change the distance
    // used for the falloff.
    EXPECT_NEAR(glm::length(vn), 20 * (1 - 1 / 2.0f), 1e-3);  // linear falloff
    EXPECT_NEAR(glm::length(vf), 20 * (1 - 1.6f / 2.0f), 1e-3);
    EXPECT_GT(vn.x, 0);
    EXPECT_LT(vf.z, 0);
    // The lowered centre throws both upwards.
    EXPECT_GT(vn.y, 0);
    EXPECT_GT(vf.y, 0);
    EXPECT_EQ(out->GetComponent<Rigidbody>()->velocity(), Vec3(0));
}

TEST_F(Bodies, KinematicIgnoresForcesAndFollowsItsTransform) {
    GameObject* b = Ball("B", {0, 0, 0}, 0.5f);
    auto* rb = b->GetComponent<Rigidbody>();
    rb->SetKinematic(true);
    physics().SetGravity({0, -9.81f, 0});
    // Given while the body is kinematic, this must be dropped and not stored. If it were kept, the
    // body would shoot upwards once it is dynamic again and fail the last check.
    rb->AddForce({0, 100, 0}, ForceMode::Impulse);
    Steps(10);
    EXPECT_EQ(b->transform().position(), Vec3(0));
    GameObject* ball = Ball("Ball", {3, 0, 0}, 0.5f);
    // The centres are now 0.4 apart while the radii add up to 1, so the two overlap deeply. The
    // kinematic body must keep its exact place and the ball must do all the giving way.
    b->transform().SetPosition({2.6f, 0, 0});  // pushed into the ball, which moves away
    Steps(5);
    EXPECT_EQ(b->transform().position(), Vec3(2.6f, 0, 0));
    EXPECT_GT(ball->transform().position().x, 3.05f);
    // Back to dynamic: it falls from where it stands.
    rb->SetKinematic(false);
    // Ten steps are 0.2 s, in which free fall covers about 0.2 m, comfortably past the 0.1 m asked
    // for.
    Steps(10);
    EXPECT_LT(b->transform().position().y, -0.1f);
}

TEST_F(Bodies, RemovingTheBodyLeavesItsColliderStatic) {
    GameObject* g = Ball("Grenade", {0, 0, 0}, 0.5f);
    g->GetComponent<Rigidbody>()->SetVelocity({0, 0, 5});
    Steps(5);
    // About 0.5 m at 5 m/s over five steps; the check asks for less, which leaves room for some
    // loss of speed.
    float z = g->transform().position().z;
    EXPECT_GT(z, 0.3f);
    world.DestroyImmediate(g->GetComponent<Rigidbody>());
    Steps(5);
    // Exact equality is meant: with the body gone its velocity is gone too, so the object may not
    // drift at all.
    EXPECT_EQ(g->transform().position().z, z);
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 0, -5}, {0, 0, 1}, hit));
    // The ray travels along +z and meets the near side of the ball, one radius before its centre.
    // A collider left behind at the starting point would be hit at -0.5 instead.
    EXPECT_NEAR(hit.point.z, z - 0.5f, 1e-3);
    // A body added later takes the collider back.
    g->AddComponent<Rigidbody>()->SetVelocity({0, 0, 5});
    Steps(5);
    EXPECT_GT(g->transform().position().z, z + 0.3f);
}

// The crouching capsule: standing it is stopped by an overhang, crouched it passes under.
TEST_F(Bodies, SmallerCapsuleFitsUnderALowCeiling) {
    physics().SetGravity({0, -9.81f, 0});
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    // It covers z 3 to 7. A capsule 1.8 tall cannot go below 1.4, one of 1.2 can.
    Box("Ceiling", {0, 1.9f, 5}, {10, 1, 4});  // its underside at 1.4
    for (bool crouch : {false, true}) {
        GameObject* c = world.CreateObject(crouch ? "Crouched" : "Standing");
        // The standing capsule stays in the world during the second round, so the two walk in
        // lanes 6 apart.
        c->transform().SetPosition({crouch ? 3.0f : -3.0f, 0, 0});
        auto* cap = c->AddComponent<CapsuleCollider>();
        cap->SetRadius(0.3f);
        cap->SetHeight(1.8f);
        cap->SetCenter({0, 0.9f, 0});
        auto* rb = c->AddComponent<Rigidbody>();
        rb->SetFreezeRotation(true);
        if (crouch) {
            // Height and centre shrink together to 1.2 and 0.6, which keeps the foot at 0. With
            // the height alone changed, the foot would hang 0.3 above the object's origin.
            cap->SetHeight(1.8f / 1.5f);
            cap->SetCenter(Vec3(0, 0.9f, 0) / 1.5f);
        }
        for (int i = 0; i < 150; ++i) {
            // The vertical speed is passed through so that gravity keeps working. At 2 m/s, 150
            // steps cover 6 m, which ends under the ceiling and short of its far edge at 7.
            rb->SetVelocity({0, rb->velocity().y, 2});
            Steps(1);
        }
        float z = c->transform().position().z;
        if (crouch)
            EXPECT_GT(z, 5.0f);
        else
            EXPECT_LT(z, 3.0f);
        // Under the ceiling the head-room cast hits; out in the open it does not.
        Vec3 p = c->transform().position();
        RaycastHit hit;
        // The sphere rises from the feet until its top is at 1.95, beyond the underside at 1.4. It
        // starts inside the character's own capsule, so the standing case, which expects no hit,
        // also relies on the cast passing over a collider it starts in.
        bool blocked = physics().SphereCast(p + Vec3(0, 0.15f, 0), 0.15f, math::Up, hit, 1.8f - 0.15f);
        EXPECT_EQ(blocked, crouch) << (crouch ? "crouched" : "standing");
    }
}

TEST_F(Bodies, CharacterJointHoldsTheBonesTogether) {
    physics().SetGravity({0, -9.81f, 0});
    GameObject* upper = world.CreateObject("UpperArm");
    upper->AddComponent<CapsuleCollider>()->SetHeight(1);
    upper->AddComponent<Rigidbody>()->SetKinematic(true);
    GameObject* lower = world.CreateObject("LowerArm");
    // The upper capsule ends at y -0.5 and this one, centred at -1, begins there. The anchor 0.5
    // above its centre is that shared elbow.
    lower->transform().SetPosition({0, -1, 0});
    auto* cap = lower->AddComponent<CapsuleCollider>();
    cap->SetHeight(1);
    cap->SetRadius(0.2f);
    lower->AddComponent<Rigidbody>();
    auto* joint = lower->AddComponent<CharacterJoint>();
    joint->connectedBody = upper->GetComponent<Rigidbody>();
    joint->anchor = {0, 0.5f, 0};
    joint->axis = {0, 1, 0};
    joint->swingAxis = {1, 0, 0};
    joint->enableProjection = true;
    lower->GetComponent<Rigidbody>()->AddForce({3, 0, 0}, ForceMode::VelocityChange);
    Steps(100);
    EXPECT_TRUE(joint->built());
    // The elbow stays where it was, though the forearm swung.
    Vec3 elbow = lower->transform().TransformPoint({0, 0.5f, 0});
    EXPECT_LT(math::Distance(elbow, {0, -0.5f, 0}), 0.05f);
    // Without the joint the forearm falls away.
    joint->SetEnabled(false);
    // In 0.6 s free fall covers about 1.8 m, enough to take the forearm from around -1 to below
    // -2.
    Steps(30);
    EXPECT_LT(lower->transform().position().y, -2);
}

// A ragdoll's bones wait out of the simulation while their soldier lives (kinematic, no
// collider): walked away meanwhile, the shoulder holds the forearm where it is now when the
// forearm goes limp, not where the soldier was when the bones were made.
TEST_F(Bodies, AShapelessKinematicBoneJoinsTheRagdollWhereItStandsNow) {
    physics().SetGravity({0, -9.81f, 0});
    GameObject* upper = world.CreateObject("UpperArm");
    auto* shoulder = upper->AddComponent<Rigidbody>();
    shoulder->SetKinematic(true);
    GameObject* lower = world.CreateObject("LowerArm");
    lower->transform().SetParent(&upper->transform(), false);
    lower->transform().SetLocalPosition({0, -1, 0});
    auto* cap = lower->AddComponent<CapsuleCollider>();
    cap->SetHeight(1);
    cap->SetRadius(0.2f);
    cap->SetEnabled(false);
    auto* forearm = lower->AddComponent<Rigidbody>();
    forearm->SetKinematic(true);
    auto* joint = lower->AddComponent<CharacterJoint>();
    joint->connectedBody = shoulder;
    joint->anchor = {0, 0.5f, 0};
    joint->axis = {0, 1, 0};
    joint->swingAxis = {1, 0, 0};
    Steps(5);
    for (int i = 1; i <= 30; ++i) {  // the soldier walks on
        // Moved a little before each step, 30 times 0.2, so the shoulder ends at x 6 with the
        // physics following along the way.
        upper->transform().SetPosition({i * 0.2f, 0, 0});
        Steps(1);
    }
    // The shoulder has no collider at all, so this shows that a body without a shape still follows
    // its transform.
    EXPECT_LT(math::Distance(shoulder->worldCenterOfMass(), {6, 0, 0}), 1e-4f);
    cap->SetEnabled(true);
    forearm->SetKinematic(false);
    forearm->AddForce({2, 0, 0}, ForceMode::VelocityChange);
    Steps(60);
    const Vec3 elbow = lower->transform().TransformPoint({0, 0.5f, 0});
    // The elbow belongs half a unit below the shoulder's present place. A joint still holding the
    // place where it was made would drag the forearm back towards x 0.
    EXPECT_LT(math::Distance(elbow, {6, -0.5f, 0}), 0.05f);
    EXPECT_LT(lower->transform().position().y, -0.5f);  // it hangs, it did not float off
}

}  // namespace
}  // namespace rescate::test

namespace rescate::test {
namespace {

// The forearm twisted hard each way stops near its low and high twist limits.
TEST(JointLimits, TwistStopsAtTheLowAndHighLimits) {
    for (float spin : {-1.0f, 1.0f}) {
        // A fresh world for each direction, so the second twist starts from rest at zero.
        World world;
        PhysicsWorld::Of(world).SetGravity({0, 0, 0});
        GameObject* upper = world.CreateObject("UpperArm");
        // Balls of radius 0.1 set 0.5 apart do not touch, which leaves the joint as the thing that
        // stops the twist.
        upper->AddComponent<SphereCollider>()->SetRadius(0.1f);
        upper->AddComponent<Rigidbody>()->SetKinematic(true);
        GameObject* lower = world.CreateObject("LowerArm");
        lower->transform().SetPosition({0, -0.5f, 0});
        lower->AddComponent<SphereCollider>()->SetRadius(0.1f);
        auto* rb = lower->AddComponent<Rigidbody>();
        auto* joint = lower->AddComponent<CharacterJoint>();
        joint->connectedBody = upper->GetComponent<Rigidbody>();
        joint->anchor = {0, 0.5f, 0};
        joint->axis = {0, 1, 0};
        joint->swingAxis = {1, 0, 0};
        joint->lowTwistLimit = -20;
        joint->highTwistLimit = 70;
        float extreme = 0;
        for (int i = 0; i < 100; ++i) {
            rb->AddTorque({0, spin, 0});  // a steady twist, as a limb thrown round
            world.Step(0.02f);
            float twist = math::SignedAngle(math::Forward, lower->transform().forward(), math::Up);
            // The farthest angle reached is kept, not the last one, because the limb may swing
            // back from its limit.
            extreme = spin > 0 ? std::max(extreme, twist) : std::min(extreme, twist);
        }
        float limit = spin > 0 ? 70.0f : -20.0f;
        // The limits are uneven on purpose: a peak must fall within 62 to 78 one way and -28 to
        // -12 the other, so swapped or mirrored limits fail.
        EXPECT_NEAR(extreme, limit, 8.0f) << "spin " << spin;
    }
}

}  // namespace
}  // namespace rescate::test

namespace rescate::test {
namespace {

// The ragdoll's life: frozen bones while alive, released at death, frozen again later.
TEST_F(Bodies, RagdollBonesFreezeReleaseAndFreezeAgain) {
    physics().SetGravity({0, -9.81f, 0});
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* hero = world.CreateObject("Hero");
    hero->transform().SetPosition({0, 0, 0});
    auto* capsule = hero->AddComponent<CapsuleCollider>();
    capsule->SetCenter({0, 1, 0});
    auto* heroBody = hero->AddComponent<Rigidbody>();
    heroBody->SetFreezeRotation(true);
    std::vector<GameObject*> bones;
    GameObject* parent = hero;
    for (int i = 0; i < 3; ++i) {
        GameObject* bone = world.CreateObject("Bone" + std::to_string(i), parent);
        // The bones start at heights 1.5, 1.1 and 0.7, each one a child of the one before.
        bone->transform().SetLocalPosition(i == 0 ? Vec3(0, 1.5f, 0) : Vec3(0, -0.4f, 0));
        auto* c = bone->AddComponent<CapsuleCollider>();
        c->SetRadius(0.1f);
        c->SetHeight(0.4f);
        // The capsule hangs from the bone's origin down to -0.4, which is exactly where the next
        // bone's origin lies.
        c->SetCenter({0, -0.2f, 0});
        bone->AddComponent<Rigidbody>();
        // The first bone gets no joint, so once released nothing ties the chain to the hero's
        // body.
        if (i > 0) {
            auto* j = bone->AddComponent<CharacterJoint>();
            j->connectedBody = parent->GetComponent<Rigidbody>();
            j->axis = {0, 1, 0};
        }
        bones.push_back(bone);
        parent = bone;
    }
    // Switches collider and body together in both directions: frozen bones neither collide nor
    // simulate and are carried by their parents.
    auto freeze = [&](bool frozen) {
        for (GameObject* b : bones) {
            b->GetComponent<Collider>()->SetEnabled(!frozen);
            b->GetComponent<Rigidbody>()->SetKinematic(frozen);
            if (auto* j = b->GetComponent<CharacterJoint>()) j->SetEnableProjection(true);
        }
    };
    freeze(true);
    Steps(20);
    // Alive: the bones ride with the character, which stands on the floor.
    EXPECT_NEAR(bones[0]->transform().position().y, 1.5f, 0.05f);
    hero->transform().SetPosition({2, 0, 0});
    Steps(2);
    EXPECT_NEAR(bones[2]->transform().position().x, 2, 1e-3);
    // Death: the body becomes a corpse and the bones fall, still in one piece.
    heroBody->SetKinematic(true);
    // The bones hang inside the hero's capsule, so it has to be off before their own colliders
    // come on, or they would be pushed out of it.
    capsule->SetEnabled(false);
    freeze(false);
    bones[0]->GetComponent<Rigidbody>()->AddForce({0, 0, 3}, ForceMode::VelocityChange);
    Steps(150);
    // The lowest bone started at 0.7, so staying below 0.6 means that even that one has dropped.
    for (GameObject* b : bones) EXPECT_LT(b->transform().position().y, 0.6f) << b->name();
    for (int i = 1; i < 3; ++i) {
        // The distance from this bone's origin to the lower end of the bone before it, which was
        // zero when the chain was built.
        float gap = math::Distance(bones[size_t(i)]->transform().position(), bones[size_t(i - 1)]->transform().TransformPoint({0, -0.4f, 0}));
        EXPECT_LT(gap, 0.1f) << i;
    }
    // Frozen again: nothing moves it any more.
    freeze(true);
    Vec3 where = bones[2]->transform().position();
    bones[2]->GetComponent<Rigidbody>()->AddForce({0, 50, 0}, ForceMode::VelocityChange);
    Steps(20);
    EXPECT_LT(math::Distance(bones[2]->transform().position(), where), 1e-4f);
}

}  // namespace
}  // namespace rescate::test

namespace rescate::test {
namespace {

TEST_F(Bodies, NonFiniteInputsAreIgnored) {
    const float nan = std::nanf("");
    GameObject* b = Ball("B", {0, 0, 0}, 0.5f);
    auto* rb = b->GetComponent<Rigidbody>();
    rb->SetVelocity({nan, 0, 0});
    rb->AddForce({0, nan, 0}, ForceMode::Impulse);
    rb->AddExplosionForce(nan, {0, -1, 0}, 5);
    rb->AddTorque({INFINITY, 0, 0});
    // Stepping gives a bad number that slipped in the chance to spread to the position. NaN equals
    // nothing, so the exact comparisons below would then fail.
    Steps(3);
    EXPECT_EQ(b->transform().position(), Vec3(0));
    EXPECT_EQ(rb->velocity(), Vec3(0));
    std::vector<Collider*> found;
    RaycastHit hit;
    EXPECT_FALSE(physics().Raycast({nan, 0, -5}, {0, 0, 1}, hit));
    EXPECT_FALSE(physics().Raycast({0, 0, -5}, {0, nan, 1}, hit));
    EXPECT_FALSE(physics().SphereCast({0, 0, -5}, 0.1f, {0, 0, nan}, hit));
    EXPECT_EQ(physics().OverlapSphere({0, 0, 0}, nan, found), 0);
    EXPECT_EQ(physics().OverlapBox({nan, 0, 0}, {1, 1, 1}, math::Identity, found), 0);
    EXPECT_TRUE(physics().Raycast({0, 0, -5}, {0, 0, 1}, hit));  // and the world still works
}

}  // namespace
}  // namespace rescate::test

namespace rescate::test {
namespace {

TEST_F(Bodies, FrictionlessCollidersSlideAndBouncyOnesBounce) {
    physics().SetGravity({0, -9.81f, 0});
    Box("Floor", {0, -0.5f, 0}, {100, 1, 100});
    float speeds[2];
    for (int slippery = 0; slippery < 2; ++slippery) {
        // The first crate keeps its default friction and serves as the control, 10 m away from the
        // slippery one.
        GameObject* crate = Box("Crate", {slippery ? 5.0f : -5.0f, 0.5f, 0}, {1, 1, 1});
        if (slippery) crate->GetComponent<Collider>()->SetFriction(0);
        auto* rb = crate->AddComponent<Rigidbody>();
        rb->SetFreezeRotation(true);
        // Lets the crate settle on the floor before it is pushed.
        Steps(5);
        rb->SetVelocity({0, 0, 4});
        Steps(25);
        speeds[slippery] = rb->velocity().z;
    }
    EXPECT_NEAR(speeds[1], 4, 0.05f);
    EXPECT_LT(speeds[0], 3.0f);
    GameObject* ball = Ball("Ball", {0, 2, 10}, 0.25f);
    ball->GetComponent<Collider>()->SetBounciness(1);
    float highest = 0;
    bool landed = false;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        float y = ball->transform().position().y;
        // The resting height is 0.25, so below 0.4 the ball is as good as down. Heights count only
        // from then on, or the drop from 2 would pass as a bounce.
        if (y < 0.4f) landed = true;
        if (landed) highest = std::max(highest, y);
    }
    EXPECT_GT(highest, 1.0f);  // it came back up a good way
}

}  // namespace
}  // namespace rescate::test

namespace rescate::test {
namespace {

// A grenade or a thrown limb moves 1.2 m a step at 60 m/s, twelve times the wall's thickness:
// only the swept motion of a single-collider body stops it at the wall.
TEST_F(Bodies, FastBodiesDoNotPassThroughAThinWall) {
    struct Case {
        const char* name;
        bool capsule;      // a ragdoll limb instead of a grenade
        Vec3 childOffset;  // collider on an unturned child of the body's object
        float gravity;
    } cases[] = {
        {"Grenade", false, Vec3(0), 0},
        {"FallingGrenade", false, Vec3(0), -9.81f},
        {"Limb", true, Vec3(0), 0},
        {"GrenadeOnChild", false, Vec3(0, 0.3f, 0), 0},
    };
    Box("Wall", {3, 1, 0}, {0.1f, 4, 4});
    for (const Case& c : cases) {
        // The journal is shared by all probes and outlives each case, so old contacts have to go
        // before counting.
        ContactProbe::Journal().clear();
        physics().SetGravity({0, c.gravity, 0});
        GameObject* go = world.CreateObject(c.name);
        // The body is shifted back by the child's offset, so the collider itself starts at (0, 1,
        // 0) in every case.
        go->transform().SetPosition(Vec3(0, 1, 0) - c.childOffset);
        GameObject* shapeAt = go;
        if (c.childOffset != Vec3(0)) {
            shapeAt = world.CreateObject("Shell", go);
            shapeAt->transform().SetLocalPosition(c.childOffset);
        }
        if (c.capsule) {
            auto* cap = shapeAt->AddComponent<CapsuleCollider>();
            cap->SetRadius(0.06f);
            cap->SetHeight(0.4f);
            cap->SetDirection(CapsuleCollider::X);
        } else {
            shapeAt->AddComponent<SphereCollider>()->SetRadius(0.06f);
        }
        go->AddComponent<ContactProbe>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetVelocity({60, 0, 0});
        // The wall is reached within three steps; the rest give a body that was stopped time to
        // slip through later. Unstopped, it would travel 24 m.
        for (int i = 0; i < 20; ++i) {
            Steps(1);
            ASSERT_LT(shapeAt->transform().position().x, 3.0f) << c.name << " passed the wall at step " << i;
        }
        // The contact is expected under the body's object even where the collider sits on its
        // child.
        EXPECT_EQ(ContactProbe::Count(std::string(c.name) + ".Collision(Wall)"), 1) << c.name;
        world.DestroyImmediate(go);
    }
}

}  // namespace
}  // namespace rescate::test

// The ragdoll an enemy falls as: the push lands on the given bone or the nearest one, and the
// body freezes where it lies after its timer; a soldier enemy's death releases and pushes it.
#include "EnemyFixture.h"

#include "character/PrCharacterRagdoll.h"
#include "platform/core/AssetDatabase.h"
#include "platform/physics/SphereCollider.h"

namespace rescate::test {
namespace {

class Ragdoll : public EnemyWorld {
protected:
    // Three loose balls in a row along x, 1 m apart, as the bones of "Dummy".
    PrCharacterRagdoll* Dummy() {
        GameObject* root = world.CreateObject("Dummy");
        for (int i = 0; i < 3; ++i) {
            GameObject* b = world.CreateObject("Bone" + std::to_string(i), root);
            b->transform().SetPosition({static_cast<float>(i), 3, 0});
            b->AddComponent<SphereCollider>()->SetRadius(0.2f);
            b->AddComponent<Rigidbody>()->SetMass(1);
            bones.push_back(b);
        }
        return root->AddComponent<PrCharacterRagdoll>();
    }
    float Vz(int i) { return bones[static_cast<size_t>(i)]->GetComponent<Rigidbody>()->velocity().z; }
    std::vector<GameObject*> bones;
};

TEST_F(Ragdoll, PushLandsOnTheGivenBoneOrTheNearestOne) {
    struct Case {
        Vec3 at;
        int target;  // -1: none given
        int pushed;
    } cases[] = {{{2.1f, 3, 0}, -1, 2}, {{-0.3f, 3, 0}, -1, 0}, {{2.1f, 3, 0}, 0, 0}, {{0.9f, 3.2f, 0}, -1, 1}};
    for (const Case& c : cases) {
        bones.clear();
        PrCharacterRagdoll* r = Dummy();
        ASSERT_EQ(r->ragdollBones.size(), 3u);
        EXPECT_TRUE(bones[0]->GetComponent<Rigidbody>()->isKinematic());  // frozen at set-up
        r->SetForceToRagdoll(c.at, {0, 0, 5}, c.target < 0 ? nullptr : bones[static_cast<size_t>(c.target)]);
        EXPECT_TRUE(r->active);
        for (int i = 0; i < 3; ++i)
            if (i == c.pushed)
                EXPECT_GT(Vz(i), 1.0f) << "bone " << i;
            else
                EXPECT_NEAR(Vz(i), 0, 1e-4f) << "bone " << i;
        world.DestroyImmediate(&r->gameObject());
    }
}

TEST_F(Ragdoll, FreezesWhereItLiesAfterFiveSeconds) {
    PrCharacterRagdoll* r = Dummy();
    r->SetForceToRagdoll({1, 3, 0}, {0, 0, 2}, nullptr);
    Frames(16 * 4);
    EXPECT_TRUE(r->active);
    EXPECT_FALSE(bones[1]->GetComponent<Rigidbody>()->isKinematic());
    Frames(16 * 1 + 2);
    EXPECT_FALSE(r->active);
    for (GameObject* b : bones) {
        EXPECT_TRUE(b->GetComponent<Rigidbody>()->isKinematic());
        EXPECT_FALSE(b->GetComponent<SphereCollider>()->enabled());
    }
    const Vec3 lying = bones[1]->transform().position();
    // A ball dropped on it no longer moves it.
    GameObject* ball = world.CreateObject("Ball");
    ball->transform().SetPosition(lying + Vec3(0, 2, 0));
    ball->AddComponent<SphereCollider>()->SetRadius(0.3f);
    ball->AddComponent<Rigidbody>()->SetMass(20);
    Frames(32);
    EXPECT_EQ(bones[1]->transform().position(), lying);
}

TEST_F(EnemyWorld, SoldierDeathReleasesItsRagdollAndPushesItAwayFromTheHit) {
    GameObject* t = world.assets().Template("templates/enemies/EnemySoldier.json");
    ASSERT_TRUE(t);
    GameObject* go = world.Instantiate(*t, Vec3(0, 0, 0), math::Identity);
    Frames(1);
    auto* ai = go->GetComponent<PrEnemyAI>();
    auto* ragdoll = go->GetComponent<PrCharacterRagdoll>();
    ASSERT_TRUE(ragdoll);
    EXPECT_FALSE(ragdoll->active);
    Transform* head = go->transform().Find("Root/Hips/Spine/Head");
    ASSERT_TRUE(head);
    go->SendMessage(Name("BulletPos"), Vec3(0, 1, 6));
    go->SendMessage(Name("ApplyDamage"), 40);  // below the explosive threshold
    go->SendMessage(Name("ApplyDamage"), 40);
    go->SendMessage(Name("ApplyDamage"), 40);
    EXPECT_TRUE(ai->dead);
    EXPECT_TRUE(ragdoll->active);
    EXPECT_LT(ai->ragdollForce.z, 0);  // from the hit towards the body
    const Vec3 before = head->position();
    Frames(8);
    EXPECT_LT(head->position().z, before.z - 0.05f);
}

}  // namespace
}  // namespace rescate::test

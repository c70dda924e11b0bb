/*
 * Checks that collider and body data written as JSON reaches the components intact, and that bad
 * data stops the load with a message naming the object and the field. The loading tests go through
 * one helper that builds the object tree, resolves its references, commits it to the world and
 * turns a load error into text. One test makes its colliders in code instead and checks their
 * triangles and bounds against each other.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/ObjectLoader.h"
#include "platform/core/World.h"
#include "platform/core/WorldStaging.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"

namespace rescate {
namespace {

// Loads one object written in data; returns the error text, empty on success.
std::string Load(World& world, const std::string& json, GameObject** out = nullptr) {
    ObjectLoader loader(world, "test.json", false);
    const Json doc = Json::parse(json);  // the loader points into it until fields resolve
    try {
        GameObject* go = loader.Build(doc, nullptr);
        // References are looked up once the whole tree is built, and before the commit, so a
        // component may name another one anywhere in the same tree and a bad field still stops
        // everything from entering the world.
        loader.ResolveFields();
        WorldStaging::Commit(world, *go);
        if (out) *out = go;
        return {};
    } catch (const LoadError& e) {
        // Throws away what was built before the error, so a failed load leaves the world empty, as
        // the tests check.
        loader.DiscardAll();
        return e.what();
    }
}

TEST(ColliderData, BadSizesFailTheLoadNamingObjectAndField) {
    // Covers both zero and negative sizes. Mesh indices must be present, come in threes and point
    // at existing vertices: [0, 1] is one short, and 3 is past the end of three vertices, whose
    // last index is 2.
    struct Case {
        const char* behaviour;
        const char* field;
    } cases[] = {
        {R"({"type": "BoxCollider", "size": [1, 0, 1]})", "BoxCollider.size"},
        {R"({"type": "BoxCollider", "size": [1, 1, -2]})", "BoxCollider.size"},
        {R"({"type": "SphereCollider", "radius": 0})", "SphereCollider.radius"},
        {R"({"type": "CapsuleCollider", "radius": -0.5})", "CapsuleCollider.radius"},
        {R"({"type": "CapsuleCollider", "height": 0})", "CapsuleCollider.height"},
        {R"({"type": "CapsuleCollider", "direction": 3})", "CapsuleCollider.direction"},
        {R"({"type": "MeshCollider", "vertices": [], "indices": []})", "MeshCollider.vertices"},
        {R"({"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": []})", "MeshCollider.indices"},
        {R"({"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 1]})", "MeshCollider.indices"},
        {R"({"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 1, 3]})", "MeshCollider.indices"},
        {R"({"type": "Rigidbody", "mass": 0})", "Rigidbody.mass"},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that one case leaving objects behind cannot affect the
        // check of the next.
        World world;
        std::string err = Load(world, std::string(R"({"name": "Crate", "behaviours": [)") + c.behaviour + "]}");
        EXPECT_NE(err.find("object 'Crate'"), std::string::npos) << c.behaviour << " -> " << err;
        EXPECT_NE(err.find(std::string("field '") + c.field + "'"), std::string::npos) << c.behaviour << " -> " << err;
        EXPECT_TRUE(world.objects().empty()) << c.behaviour;
    }
}

TEST(ColliderData, UnknownLayerNameFailsTheLoad) {
    World world;
    std::string err = Load(world, R"({"name": "Wall", "layer": "Lava", "behaviours": [{"type": "BoxCollider"}]})");
    EXPECT_NE(err.find("object 'Wall'"), std::string::npos) << err;
    // The layer belongs to the object and not to a behaviour, so the field is named without a type
    // in front.
    EXPECT_NE(err.find("field 'layer'"), std::string::npos) << err;
}

TEST(ColliderData, FieldsLoadAndBoundsFollowTheTransform) {
    World world;
    GameObject* go = nullptr;
    ASSERT_EQ(Load(world, R"({"name": "Wall", "layer": "Level", "position": [10, 0, 0], "scale": [2, 1, 1],
        "behaviours": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 4], "isTrigger": true}]})", &go), "");
    auto* box = go->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(go->layer(), 3);
    // The scale applies to the size before the position is added: x is 10 plus or minus half of 1
    // times 2, giving 9 to 11. The centre lifts y to 0 to 2, and z stays at plus or minus 2.
    Bounds b = box->bounds();
    EXPECT_NEAR(b.min.x, 9, 1e-5);
    EXPECT_NEAR(b.max.x, 11, 1e-5);
    EXPECT_NEAR(b.min.y, 0, 1e-5);
    EXPECT_NEAR(b.max.y, 2, 1e-5);
    EXPECT_NEAR(b.min.z, -2, 1e-5);
    EXPECT_NEAR(b.max.z, 2, 1e-5);
}

// World triangles face outwards and lie on the shape, for every kind of collider.
TEST(ColliderData, WorldTrianglesFaceOutwardsAndLieOnTheShape) {
    World world;
    GameObject* go = world.CreateObject("Thing");
    go->transform().SetPosition({3, 1, -2});
    go->transform().SetRotation(math::Euler(0, 90, 0));
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({2, 2, 2});
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->SetRadius(1);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetRadius(1);
    capsule->SetHeight(4);
    capsule->SetDirection(CapsuleCollider::Z);
    auto* mesh = go->AddComponent<MeshCollider>();
    ASSERT_TRUE(mesh->SetMesh({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}}, {0, 1, 2}));
    const Vec3 c(3, 1, -2);
    // The mesh is left out because a single open triangle has no inside to face away from.
    for (Collider* col : std::vector<Collider*>{box, sphere, capsule}) {
        std::vector<Vec3> v;
        std::vector<int> idx;
        col->AppendWorldTriangles(v, idx);
        // A box needs 12 triangles, or 36 indices, and the rounder shapes at least as many.
        ASSERT_GE(idx.size(), 36u);
        ASSERT_EQ(idx.size() % 3, 0u);
        for (size_t t = 0; t < idx.size(); t += 3) {
            Vec3 a = v[size_t(idx[t])], b = v[size_t(idx[t + 1])], d = v[size_t(idx[t + 2])];
            // The order of the corners decides which way this normal points. All three shapes are
            // convex and centred on c, so an outward normal must agree with the direction from c
            // to the triangle's middle.
            Vec3 n = glm::cross(b - a, d - a);
            EXPECT_GT(glm::dot(n, (a + b + d) / 3.0f - c), 0) << col->classInfo().name;
        }
        Bounds bb = col->bounds();
        // Widened by a hair, since corners lying exactly on the bounds may miss them through
        // rounding.
        const Bounds grown{bb.min - Vec3(1e-4f), bb.max + Vec3(1e-4f)};
        for (const Vec3& p : v) EXPECT_TRUE(grown.Contains(p));
    }
    // The capsule lies along local z, which the turn of 90 degrees about y makes world x.
    Bounds cb = capsule->bounds();
    // The height of 4 includes the round ends, so the length is 4 and not 6, and the width is
    // twice the radius.
    EXPECT_NEAR(cb.size().x, 4, 1e-4);
    EXPECT_NEAR(cb.size().z, 2, 1e-4);
    std::vector<Vec3> v;
    std::vector<int> idx;
    mesh->AppendWorldTriangles(v, idx);
    ASSERT_EQ(idx.size(), 3u);
    // The corners give edges (0, 0, 2) and (2, 0, 2), whose cross product points up; the turn
    // about y leaves that unchanged. Reversed indices would make it point down.
    EXPECT_GT(glm::cross(v[1] - v[0], v[2] - v[0]).y, 0);  // the up face stays walkable
}

}  // namespace
}  // namespace rescate

#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Rigidbody.h"

namespace rescate {
namespace {

TEST(ColliderData, RagdollWrittenInDataLoadsWithItsReferences) {
    World world;
    GameObject* hero = nullptr;
    ASSERT_EQ(Load(world, R"({"name": "Hero", "layer": "PlayerCharacter", "behaviours": [
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
        {"type": "Rigidbody", "mass": 70, "constraints": 112}],
      "children": [{"name": "Hips", "position": [0, 1, 0], "behaviours": [
          {"type": "SphereCollider", "radius": 0.2}, {"type": "Rigidbody", "isKinematic": true}],
        "children": [{"name": "Leg", "position": [0, -0.5, 0], "behaviours": [
          {"type": "CapsuleCollider", "radius": 0.1, "height": 0.5, "direction": 1},
          {"type": "Rigidbody", "isKinematic": true},
          {"type": "CharacterJoint", "connectedBody": "Hero/Hips:Rigidbody", "anchor": [0, 0.25, 0],
           "lowTwistLimit": -10, "highTwistLimit": 30, "enableProjection": true}]}]}]})", &hero), "");
    auto* body = hero->GetComponent<Rigidbody>();
    // The constraints value 112 in the data has to read back as frozen rotation.
    EXPECT_TRUE(body->freezeRotation());
    EXPECT_EQ(body->mass(), 70);
    GameObject* leg = &hero->transform().Find("Hips/Leg")->gameObject();
    auto* joint = leg->GetComponent<CharacterJoint>();
    ASSERT_NE(joint, nullptr);
    // The data names the body by its path from the root plus its type. The joint must hold that
    // very component, not merely one with equal values.
    EXPECT_EQ(joint->connectedBody.get(), hero->transform().Find("Hips")->gameObject().GetComponent<Rigidbody>());
    // The joint is asked whether it is built only after a step has run.
    world.Step(0.02f);
    EXPECT_TRUE(joint->built());
    // Three bodies lie on the way up from the leg, and its collider must belong to the nearest,
    // the one on its own object.
    EXPECT_EQ(leg->GetComponent<Collider>()->attachedRigidbody(), leg->GetComponent<Rigidbody>());
}

}  // namespace
}  // namespace rescate

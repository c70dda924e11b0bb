#include <gtest/gtest.h>

#include "cameras/PrTopDownMutiplayerCam.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"

namespace rescate::test {
namespace {

// A rig like the game's: root, pitch, offset carrying the camera, and four walls.
class MultiplayerCam : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* rig = world.CreateObject("MutiplayerCamera");
        GameObject* pitch = world.CreateObject("Pitch", rig);
        offset = world.CreateObject("Offset", pitch);
        lens = world.CreateObject("Camera", offset)->AddComponent<Camera>();
        offset->transform().SetLocalRotation(math::Euler(0, 180, 0));
        cam = rig->AddComponent<PrTopDownMutiplayerCam>();
        cam->CameraOffset = offset;
        cam->TargetHeight = 20;
        cam->targetHeightVariation = {8, 50};
        for (const char* n : {"Left", "Right", "Bottom", "Top"}) {
            GameObject* w = world.CreateObject(n, rig);
            w->AddComponent<BoxCollider>()->SetSize(std::string(n) == "Left" || std::string(n) == "Right" ? Vec3(1, 4, 80)
                                                                                                       : Vec3(80, 4, 1));
            cam->walls.emplace_back(w);
        }
        world.RunFrames(1);
    }
    GameObject* Player(Vec3 at) {
        GameObject* p = world.CreateObject("Player");
        p->transform().SetPosition(at);
        return p;
    }
    void Follow(std::vector<GameObject*> players) {
        std::vector<Ref<GameObject>> refs(players.begin(), players.end());
        cam->MultiplayerCam(refs, static_cast<int>(refs.size()));
    }
    GameObject* Box(const char* layer, Vec3 at, Vec3 size) {
        GameObject* b = world.CreateObject(layer);
        b->SetLayer(world.assets().LayerFromName(layer));
        b->transform().SetPosition(at);
        b->AddComponent<BoxCollider>()->SetSize(size);
        return b;
    }
    Vec3 Target() const { return cam->multiplayerCamTarget->transform().position(); }

    World world;
    PrTopDownMutiplayerCam* cam = nullptr;
    GameObject* offset = nullptr;
    Camera* lens = nullptr;
};

}  // namespace

TEST_F(MultiplayerCam, CentreAndDistanceFollowThePlayersSpread) {
    // The centre is moved by minus the correction on every axis.
    GameObject* a = Player({-10, 0, 0});
    GameObject* b = Player({10, 0, 0});
    Follow({a, b});
    EXPECT_EQ(cam->multiplayerCamTarget->name(), "MultiPlayerCamTarget");
    EXPECT_EQ(cam->TargetToFollow, cam->multiplayerCamTarget);
    EXPECT_EQ(Target(), Vec3(3, 3, 3));
    EXPECT_FLOAT_EQ(cam->targetHeightOffset, 20);
    world.RunFrames(10);
    EXPECT_FLOAT_EQ(cam->lastHeight, 20);
    // Beyond the range the offset falls back to the one before the last in-range update.
    cam->targetHeightOffset = 7;
    b->transform().SetPosition({50, 0, 0});
    world.RunFrames(2);
    EXPECT_FLOAT_EQ(cam->targetHeightOffset, 20);

    struct Case {
        std::vector<Vec3> players;
        float offsetBefore, offsetAfter;
    } cases[] = {
        {{{4, 0, 6}}, 5, -2},                                    // one player: on them, close in
        {{{0, 0, 0}, {15, 0, 0}, {0, 0, 5}}, 5, 5},              // 15 m is below twice the minimum
        {{{0, 0, 0}, {20, 0, 0}, {10, 0, 0}}, 5, 20},
        {{{0, 0, 0}, {19, 0, 0}, {0, 0, 5}, {5, 0, 5}}, 5, 5},   // four need 2.5 times the minimum
        {{{0, 0, 0}, {21, 0, 0}, {10, 0, 0}, {5, 0, 0}}, 5, 21},
    };
    for (const Case& c : cases) {
        std::vector<GameObject*> ps;
        Vec3 mean(0);
        for (const Vec3& p : c.players) {
            ps.push_back(Player(p));
            mean += p;
        }
        mean /= static_cast<float>(c.players.size());
        cam->targetHeightOffset = c.offsetBefore;
        Follow(ps);
        EXPECT_FLOAT_EQ(cam->targetHeightOffset, c.offsetAfter) << c.players.size();
        EXPECT_EQ(Target(), c.players.size() == 1 ? mean : mean + Vec3(3)) << c.players.size();
    }
}

TEST_F(MultiplayerCam, WallsRiseAfterAResetAndStopAPlayerAtTheViewsEdge) {
    cam->transform().Find("Pitch")->SetLocalRotation(math::Euler(-90, 0, 0));  // straight down
    cam->useCameraColisions = true;
    cam->FollowSpeed = 100;
    cam->targetHeightOffset = 0;
    cam->camaraLimitBounds = {0.1f, 0.1f, 0.1f, 0.1f};
    Box("Floor", {0, -0.5f, 0}, {200, 1, 200});
    // Something on another layer under the left edge: the wall ray looks for the floor only.
    Box("Default", {-16, 1, 0}, {12, 0.2f, 12});
    GameObject* body = Player({0, 0.6f, 0});
    body->AddComponent<SphereCollider>();
    auto* rb = body->AddComponent<Rigidbody>();
    rb->SetFreezeRotation(true);
    Follow({Player({-1, -3, -3}), Player({-5, -3, -3})});  // a fixed pair: the centre stays at the origin
    cam->ResetWalls();
    world.RunFrames(150);  // 2.5 s
    EXPECT_FALSE(cam->wallActivated);
    EXPECT_FALSE(cam->walls[0]->activeSelf());
    world.RunFrames(45);
    EXPECT_TRUE(cam->wallActivated);
    const Vec2 edge[] = {{0.1f, 0.5f}, {0.9f, 0.5f}, {0.5f, 0.1f}, {0.5f, 0.9f}};
    for (int i = 0; i < 4; ++i) {
        Vec3 p = cam->walls[static_cast<size_t>(i)]->transform().position();
        EXPECT_FLOAT_EQ(p.y, 0) << i;
        Vec3 v = lens->WorldToViewportPoint(p);
        EXPECT_NEAR(v.x, edge[i].x, 0.01f) << i;
        EXPECT_NEAR(v.y, edge[i].y, 0.01f) << i;
    }
    // Run for the left edge: the wall holds the body inside the picture.
    const Vec3 left = math::Normalized(cam->walls[0]->transform().position() * Vec3(1, 0, 1));
    for (int f = 0; f < 300; ++f) {
        rb->SetVelocity(left * 6.0f + Vec3(0, rb->velocity().y, 0));
        world.RunFrames(1);
    }
    Vec3 v = lens->WorldToViewportPoint(body->transform().position());
    EXPECT_GT(v.x, 0.1f);
    EXPECT_LT(v.x, 0.2f);  // it did get to the edge
}

}  // namespace rescate::test

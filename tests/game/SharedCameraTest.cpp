/*
 * Checks the camera that players on one screen share: whom it follows, how its height changes with
 * their distance, and how split screen affects it. LoadShared builds a Coop level for two with a
 * camera template, and the controller makes the camera from it. Tests then move or kill
 * characters, or start new matches, and run frames before reading the camera script.
 */
#include <gtest/gtest.h>

#include "cameras/PrTopDownMutiplayerCam.h"
#include "game/GameLevel.h"

namespace rescate::test {
namespace {

class SharedCamera : public GameSetup {
protected:
    void LoadShared(bool split) {
        files.Write("templates/sharedcam.json", R"({"name": "Rig", "behaviours": [{"type": "PrTopDownMutiplayerCam",
            "CameraOffset": "Rig/Offset", "TargetHeight": 20}],
            "children": [{"name": "Offset", "children": [{"name": "Camera", "behaviours": [{"type": "Camera"}]}]}]})");
        // Load copies the `game` entries into the controller's fields. The factor 0.5 is then
        // expected on the camera script, which shows that the controller passes it on.
        Load({.mode = "Coop",
              .players = 2,
              .split = split,
              .game = {{"multiplayerCam", "@templates/sharedcam.json"},
                       {"useSingleScreenCameraLimits", true},
                       {"targetHeightDistanceFactor", 0.5}}});
    }
    // Null while the controller has made no shared camera, as after a start in split screen.
    PrTopDownMutiplayerCam* Cam() const { return setup->actualCameraScript.get(); }
};

}  // namespace

TEST_F(SharedCamera, FollowsTheLivingPlayersAndThenTheLastOneStanding) {
    LoadShared(false);
    PrTopDownMutiplayerCam* cam = Cam();
    ASSERT_NE(cam, nullptr);
    GameObject& rig = cam->gameObject();
    EXPECT_EQ(rig.name(), "MutiplayerCamera");
    EXPECT_EQ(rig.transform().parent(), &setup->transform());
    EXPECT_NEAR(math::EulerAngles(rig.transform().rotation()).y, 45, 1e-3f);
    EXPECT_EQ(cam->targetHeightVariation, Vec2(8, 50));
    EXPECT_FLOAT_EQ(cam->targetHeightDistanceFactor, 0.5f);
    EXPECT_TRUE(cam->useCameraColisions);
    EXPECT_EQ(setup->playersForCamera.size(), 2u);
    // The spawn points stand at x = 0 and 10: the centre of the players in the game.
    EXPECT_EQ(setup->GetCameraCenter(), Vec3(5, 0, 0));

    cam->useCameraColisions = false;
    Character(1)->transform().SetPosition({20, 0, 0});
    // The camera works out its height while frames run, so the new distance shows after stepping.
    Step(2);
    EXPECT_FLOAT_EQ(cam->targetHeightOffset, 10);  // 20 m apart at half a metre per metre

    // The flag is set before the death is reported, because the list of followed players is made
    // from those still alive.
    Inv(1)->isDead = true;
    setup->PlayerDied(2);
    ASSERT_EQ(setup->playersForCamera.size(), 1u);
    EXPECT_EQ(setup->playersForCamera[0], Ref<GameObject>(Character(0)));
    Step(2);
    // With one player left the offset is a fixed -2. Distance times factor would give 0.
    EXPECT_FLOAT_EQ(cam->targetHeightOffset, -2);
    // The target now sits on the survivor and no longer at the centre between two players.
    EXPECT_EQ(cam->multiplayerCamTarget->transform().position(), Character(0)->transform().position());
    // With nobody left alive the camera keeps the last list it had.
    Inv(0)->isDead = true;
    setup->PlayerDied(1);
    EXPECT_EQ(setup->playersForCamera.size(), 1u);
}

TEST_F(SharedCamera, SplitScreenMakesNoSharedCameraAndHidesAKeptOne) {
    LoadShared(true);
    EXPECT_EQ(Cam(), nullptr);
    EXPECT_EQ(setup->transform().Find("MutiplayerCamera"), nullptr);
    // Split screen off, then on again: the one shared camera comes and goes.
    for (bool split : {false, true, false}) {
        setup->useSplitScreen = split;
        // The changed split setting takes effect with the new match.
        setup->NewMultiplayerMatch(2);
        Step(2);
        // Holds in the split pass too: the camera is deactivated there, not destroyed.
        ASSERT_NE(Cam(), nullptr);
        EXPECT_EQ(Cam()->gameObject().activeSelf(), !split) << split;
    }
    // Three matches were started, so a camera made for each one without split screen would show up
    // here as a second rig.
    int rigs = 0;
    for (Transform* c : setup->transform().children()) rigs += c->gameObject().name() == "MutiplayerCamera";
    EXPECT_EQ(rigs, 1);
}

}  // namespace rescate::test

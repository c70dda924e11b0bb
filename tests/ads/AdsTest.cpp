/*
 * Runs the ad placements inside small scenes against the simulated ads SDK, from loading through
 * showing to closing. The fixture writes the scenes and the ad settings; a test then opens a
 * scene, steps past the load delay, sends a placement the message that shows its ad, and checks
 * the SDK, the log and the game's state. Timing matters throughout: a request is answered after
 * 0.5 s, a video lasts 5 s and an interstitial can be closed after 2 s.
 */
#include <gtest/gtest.h>

#include "ads/AdCargaRewarded.h"
#include "ads/AdMobileBanner.h"
#include "ads/adCargaInterestitial.h"
#include "frontend/FrontFixture.h"
#include "frontend/SavedProgress.h"
#include "platform/ads/AdsSdk.h"
#include "platform/core/Reflect.h"

namespace rescate::test {

// Stands for the character's inventory: records the revive and the death it is sent.
class FakePlayer : public Behaviour {
    RESCATE_CLASS(FakePlayer, Behaviour)
public:
    int health = 0;
    int deaths = 0;
    bool temperatureDeath = false;
    void SetHealth(int h) { health = h; }
    void Die(bool temperature) {
        ++deaths;
        temperatureDeath = temperature;
    }
};

// The message names are the contract with the revive placement: it reaches the character by these
// strings, not by type.
RESCATE_REFLECT(FakePlayer) { r.message<&FakePlayer::SetHealth>("SetHealth").message<&FakePlayer::Die>("Die"); }

namespace {

using nlohmann::json;

// Builds one scene object. Passing active as false makes an object that starts switched off, as
// the revive panel does.
json Obj(const std::string& name, json behaviours, bool active = true) {
    return {{"name", name}, {"active", active}, {"behaviours", std::move(behaviours)}};
}

class Ads : public FrontWorld {
protected:
    // The base fixture is set up first, since the scenes and settings are written through it. No
    // scene is opened here, so a test can still change the settings or the saved flags beforehand.
    void SetUp() override {
        FrontWorld::SetUp();
        BuildList({"Start", "Level", "Menu"});
        Settings(1);
        Scene("Start", json::array({Obj("Init", {{{"type", "InicializaADDS"}}})}));
        Scene("Level", json::array({
                           {{"name", "Hero"}, {"tag", "Player"}, {"behaviours", {{{"type", "FakePlayer"}}}}},
                           Obj("Interestitial", {{{"type", "adCargaInterestitial"}}}),
                           Obj("Revive", {{{"type", "AdCargaRewarded"}}}),
                           {{"name", "Screens"}, {"children", {Obj("RevivePanel", {{{"type", "LlamaAvideo"}}}, false)}}},
                           Obj("ButtonREWARDED", json::array()),
                       }));
        Scene("Menu", json::array({
                          Obj("Banner", {{{"type", "AdMobileBanner"}}}),
                          Obj("Small", {{{"type", "AdMobileBannerPeque"}}}),
                          Obj("Small2", {{{"type", "AdMobileBannerPeque2"}}}),
                          Obj("NoBanner", {{{"type", "AdCargaRewardedCaon"}}}),
                          Obj("MaskVideo", {{{"type", "AdCargaRewardedMask"}, {"BotonQuitar", "MaskButton"}}}),
                          Obj("MaskButton", json::array()),
                      }));
    }
    // Overwrites the settings file. A fillRate of 1 lets requests be filled and 0 makes them fail
    // with "No fill"; the ids are plain markers that tests compare against.
    void Settings(float fillRate) {
        files.Write("settings/AdSettings.json",
                    json{{"type", "AdSettings"}, {"appIdA", "app-a"}, {"appIdB", "app-b"}, {"rewardedUnit", "video-1"},
                         {"bannerUnit1", "banner-1"}, {"bannerUnit2", "banner-2"}, {"interstitialUnit", "inter-1"},
                         {"fillRate", fillRate}, {"latency", 0.5}, {"videoSeconds", 5}, {"interstitialCloseAfter", 2}}
                        .dump());
    }
    // Sixty steps make a second, and the added half rounds to the nearest step: 0.6 s is 36 steps,
    // safely past the 30 of the load delay.
    void Seconds(float s) { Step(static_cast<int>(s * 60 + 0.5f)); }
    ads::AdsSdk& sdk() { return ads::AdsSdk::Of(world); }
    FakePlayer* hero() { return Get<FakePlayer>("Hero"); }
    // The object must exist in the open scene, because the result of Find is used unchecked.
    void Send(const char* object, const char* msg) { world.Find(object)->SendMessage(Name(msg)); }
};

// Closing at 2 s of a 5 s video counts as giving up and sends the death; closing at 5.2 s earns
// the revive with 100 health. Both cases start from a freshly opened level, so the fake player's
// counters begin at zero.
TEST_F(Ads, RewardedVideoRevivesOnlyWhenWatchedToTheEnd) {
    struct Case {
        float watch;  // seconds before the player presses close
        bool revived;
    } cases[] = {{2, false}, {5.2f, true}};
    for (const Case& c : cases) {
        // Log checks search everything captured so far. Without this, the interstitial opened in
        // the first case would still be found in the second, where none may appear.
        Log::ClearCapture();
        Open("Level");
        Seconds(0.6f);  // the video and the interstitial answer
        world.Find("Screens")->transform().Find("RevivePanel")->gameObject().SetActive(true);
        EXPECT_EQ(world.time().timeScale, 0) << "the revive offer stops the game";
        Send("Revive", "ShowRewardBasedVideo");
        ASSERT_TRUE(sdk().showingFullScreen());
        // Steps go on while the time scale is 0, so the video plays to its end although game time
        // stays at this value.
        const double gameTime = world.time().time;
        Seconds(c.watch);
        EXPECT_EQ(world.time().time, gameTime) << "the game stands still until the video is closed";
        ClickOn("AdOverlay/Close");
        EXPECT_EQ(hero()->health, c.revived ? 100 : 0) << c.watch;
        EXPECT_EQ(hero()->deaths, c.revived ? 0 : 1) << c.watch;
        EXPECT_EQ(hero()->temperatureDeath, !c.revived);
        EXPECT_EQ(world.Find("ButtonREWARDED") == nullptr, c.revived);
        EXPECT_EQ(Log::Contains("HandleInterstitialOpened event received"), !c.revived)
            << "giving up shows the interstitial";
        EXPECT_EQ(world.time().timeScale, 1);
    }
}

TEST_F(Ads, NoFillLeavesTheGamePlayable) {
    // Has to come before Open, because the placements send their first requests when the scene
    // starts.
    Settings(0);
    Open("Level");
    Seconds(0.6f);
    EXPECT_TRUE(Log::Contains("HandleInterstitialFailedToLoad event received with message: No fill"));
    Send("Revive", "ShowRewardBasedVideo");
    Send("Interestitial", "ShowInterstitial");
    EXPECT_TRUE(Log::Contains("Reward based video ad is not ready yet"));
    EXPECT_TRUE(Log::Contains("Interstitial is not ready yet"));
    EXPECT_FALSE(sdk().showingFullScreen());
    // Advancing game time shows that the two refused ads did not leave the game paused.
    float t = world.time().time;
    Step(10);
    EXPECT_GT(world.time().time, t);
}

TEST_F(Ads, KeysAndPadsCloseAFullScreenAdOnceItMayClose) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and one loop can
        // drive both devices.
        void (*press)(DeviceState&, bool down);
    } cases[] = {
        {"Enter", [](DeviceState& d, bool down) { d.keys[static_cast<size_t>(Key::Return)] = down; }},
        {"pad B", [](DeviceState& d, bool down) { d.pads[0].buttons[static_cast<size_t>(PadButton::B)] = down; }},
    };
    for (const Case& c : cases) {
        Open("Level");
        DeviceState& d = Input::Of(world).devices();
        d.pads[0].connected = true;
        // Holds the button for one step and releases it for the next, so that a later call counts
        // as a new press rather than a held one.
        auto press = [&] {
            c.press(d, true);
            Step();
            c.press(d, false);
            Step();
        };
        Seconds(0.6f);
        Send("Interestitial", "ShowInterstitial");
        ASSERT_TRUE(sdk().showingFullScreen()) << c.what;
        // This press comes right after the ad opens, within its 2 s wait, and must be ignored; the
        // same press after the wait closes it.
        press();
        EXPECT_TRUE(sdk().showingFullScreen()) << c.what << ": the ad waits";
        Seconds(2);
        press();
        EXPECT_FALSE(sdk().showingFullScreen()) << c.what;
    }
}

TEST_F(Ads, BackOnAFullScreenAdNeverReachesTheGameBeneath) {
    // Beneath it, the main menu's Escape quits the game.
    BuildList({"Start", "Level", "Menu", "Quits"});
    // Puts an interstitial and the menu that listens for Escape in one scene, so both could react
    // to the same key press.
    Scene("Quits", json::array({Obj("Interestitial", {{{"type", "adCargaInterestitial"}}}), Obj("Menu", {{{"type", "PrDemoControl"}}})}));
    Open("Quits");
    auto escape = [&] {
        DeviceState& d = Input::Of(world).devices();
        d.keys[static_cast<size_t>(Key::Escape)] = true;
        Step();
        d.keys[static_cast<size_t>(Key::Escape)] = false;
        Step();
    };
    Seconds(0.6f);
    Send("Interestitial", "ShowInterstitial");
    ASSERT_TRUE(sdk().showingFullScreen());
    escape();
    EXPECT_TRUE(sdk().showingFullScreen()) << "the ad waits";
    EXPECT_FALSE(world.quitRequested()) << "a press meant for the ad quit the game";
    Seconds(2);
    escape();
    EXPECT_FALSE(sdk().showingFullScreen());
    EXPECT_FALSE(world.quitRequested());
    // The control for the checks above: it proves that Escape does quit from this scene, so the
    // earlier presses were held back by the ad and not simply without effect.
    escape();
    EXPECT_TRUE(world.quitRequested()) << "with the ad gone, Escape is the menu's again";
}

TEST_F(Ads, InterstitialClosesOnlyAfterItsWait) {
    Open("Level");
    // Sent before any step has run, so the 0.5 s load cannot have finished. This refusal is the
    // first of the two counted below.
    Send("Interestitial", "ShowInterstitial");
    EXPECT_TRUE(Log::Contains("Interstitial is not ready yet")) << "still loading";
    Seconds(0.6f);
    EXPECT_TRUE(Log::Contains("HandleInterstitialLoaded event received"));
    Send("Interestitial", "ShowInterstitial");
    ASSERT_TRUE(sdk().showingFullScreen());
    ClickOn("AdOverlay/Close");
    EXPECT_TRUE(sdk().showingFullScreen()) << "the close button waits";
    Seconds(2);
    ClickOn("AdOverlay/Close");
    EXPECT_FALSE(sdk().showingFullScreen());
    EXPECT_TRUE(Log::Contains("HandleInterstitialClosed event received"));
    Send("Interestitial", "ShowInterstitial");
    // One refusal came before loading and one after the ad was used up. A placement that reloaded
    // by itself could show again and the count would stay at 1.
    EXPECT_EQ(Log::Count("Interstitial is not ready yet"), 2u) << "one placement shows one interstitial";
    auto* placement = Get<adCargaInterestitial>("Interestitial");
    EXPECT_EQ(placement->interstitial->state(), ads::AdState::Idle);
    placement->RequestInterstitial();  // a fresh interstitial in place of the shown one
    EXPECT_EQ(placement->interstitial->state(), ads::AdState::Loading);
    // A count of 1 on an ad already loading shows that the request made a new object; asking the
    // old one again would have given 2.
    EXPECT_EQ(placement->interstitial->loadsAsked(), 1);
}

TEST_F(Ads, BottomBannerObeysTheNoBannerFlagAndTheSmallOnesToggle) {
    for (int flag : {0, 1}) {
        // The flag is saved before the scene opens because the bottom banner takes it into account
        // on loading. With 1 the banner still loads but stays off screen.
        store.SetInt(keys::kNoBanner, flag);
        Open("Menu");
        Seconds(0.6f);
        auto* bottom = Get<AdMobileBanner>("Banner");
        ASSERT_TRUE(bottom->bannerView);
        EXPECT_TRUE(bottom->bannerView->IsLoaded());
        // The optional tells a request that said false apart from one that said nothing about
        // children.
        EXPECT_EQ(bottom->bannerView->lastChildDirected(), std::optional<bool>(false));
        EXPECT_EQ(bottom->bannerView->onScreen(), flag == 0) << flag;
        auto* small = Get<AdMobileBannerPeque>("Small");
        EXPECT_FALSE(small->bannerView->onScreen());
        Send("Small", "cambiabanner");
        EXPECT_TRUE(small->bannerView->onScreen());
        Send("Small", "cambiabanner");
        EXPECT_FALSE(small->bannerView->onScreen());
        auto* second = Get<AdMobileBannerPeque2>("Small2");
        EXPECT_TRUE(second->bannerView->onScreen());
        EXPECT_EQ(second->adUnitId, "banner-2");
        EXPECT_EQ(second->bannerView->lastChildDirected(), std::optional<bool>(true));
    }
    // The menu has been opened twice by now, yet each app id is listed once.
    EXPECT_EQ(sdk().appIds(), (std::vector<std::string>{"app-a", "app-b"}));
    // Two lines for each of the two openings of the menu.
    EXPECT_EQ(Log::Count("CARGADO BANNER"), 4u);
}

TEST_F(Ads, WatchedVideoTurnsTheBannerOffUntilTheNextLaunch) {
    Open("Menu");
    Seconds(0.6f);
    // Only the mask placement is told to show the video, but the SDK has a single rewarded video
    // whose events reach both placements. One viewing therefore removes the masks button and also
    // saves the no-banner flag.
    Send("MaskVideo", "ShowRewardBasedVideo");
    Seconds(5.1f);
    ClickOn("AdOverlay/Close");
    EXPECT_EQ(Saved(keys::kNoBanner), 1);
    EXPECT_FALSE(Get<AdMobileBanner>("Banner")->bannerView->onScreen());
    EXPECT_EQ(world.Find("MaskButton"), nullptr) << "the same video unlocked the masks button";
    // Gives the follow-up request time to be answered; its load begins only once the watched video
    // is closed.
    Seconds(0.6f);
    EXPECT_TRUE(sdk().rewardedVideo().IsLoaded()) << "the no-banner placement asks for the next video";
    Open("Start");  // a new launch starts here
    EXPECT_EQ(Saved(keys::kNoBanner), 0);
}

TEST_F(Ads, AnInterstitialLeftForAnotherSceneWhileShownClosesQuietly) {
    Open("Level");
    Seconds(0.6f);
    Send("Interestitial", "ShowInterstitial");
    ASSERT_TRUE(sdk().showingFullScreen());
    // Its placement goes with the scene: the ad's own close handlers go with it.
    Open("Menu");
    EXPECT_FALSE(sdk().showingFullScreen());
    // An ordinary close logs this line through the placement's handler, so its absence shows the
    // handler was gone before the ad closed.
    EXPECT_FALSE(Log::Contains("HandleInterstitialClosed event received"));
}

TEST_F(Ads, PlacementsOfAnEarlierSceneGetNoMoreEvents) {
    Open("Menu");
    size_t inMenu = sdk().rewardedVideo().handlerCount();
    EXPECT_EQ(inMenu, 4u);  // two placements, a reward and a close handler each
    Open("Level");
    // The level has one rewarded placement with two handlers. Had the menu's four stayed
    // registered, the count would be 6 and events would reach destroyed objects.
    EXPECT_EQ(sdk().rewardedVideo().handlerCount(), 2u);
}

}  // namespace
}  // namespace rescate::test

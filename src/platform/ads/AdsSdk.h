#pragma once
// Our advertising SDK: initialise with an application identifier; banner views, interstitials
// and one shared rewarded video, each loaded with a request and reporting through callbacks.
// Behind it stands a simulated network only (there is never a real one): requests are filled
// or not by `fillRate`, answer after `latency` seconds of unscaled time, and a shown ad is an
// overlay in the window with its own countdown and close button.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/WorldSystem.h"

namespace rescate {
class GameObject;
class World;
}

namespace rescate::ads {

class AdsSdk;

// What an ad is asked for with. Untagged unless the placement says child-directed or not.
struct AdRequest {
    std::optional<bool> childDirected;
    static AdRequest Untagged() { return {}; }
    static AdRequest ChildDirected(bool yes) { return {yes}; }
};

// How the simulated network answers.
struct SimulatedNetwork {
    float fillRate = 1;                 // [0..1] share of requests that get an ad
    float latency = 0.5f;               // seconds (unscaled) from request to answer
    float videoSeconds = 5;             // length of a rewarded video; the reward comes at its end
    float interstitialCloseAfter = 2;   // seconds before an interstitial can be closed
};

enum class AdState { Idle, Loading, Loaded, Failed, Showing };

// Shared by the three kinds: the load of one request at a time.
class AdBase {
public:
    virtual ~AdBase();
    AdState state() const { return state_; }
    bool IsLoaded() const { return state_ == AdState::Loaded; }
    const std::string& unitId() const { return unitId_; }
    const std::optional<bool>& lastChildDirected() const { return request_.childDirected; }
    int loadsAsked() const { return loadsAsked_; }

    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;

protected:
    AdBase(AdsSdk& sdk, std::string unitId);
    void StartLoad(const AdRequest& request);
    virtual void Answered(bool filled);
    friend class AdsSdk;

    AdsSdk* sdk_;
    std::string unitId_;
    AdRequest request_;
    AdState state_ = AdState::Idle;
    float wait_ = 0;
    int loadsAsked_ = 0;
};

enum class BannerPosition { Bottom, Top };

// A standard banner (320 x 50) along an edge of the screen; drawn only while shown and loaded.
class BannerView : public AdBase {
public:
    BannerView(AdsSdk& sdk, std::string unitId, BannerPosition position);
    ~BannerView() override;
    void LoadAd(const AdRequest& request) { StartLoad(request); }
    void Show();
    void Hide();
    bool visible() const { return visible_; }
    // True while it is on screen: shown and filled.
    bool onScreen() const;

private:
    void Answered(bool filled) override;
    void Refresh();
    BannerPosition position_;
    bool visible_ = false;
    Ref<GameObject> overlay_;
};

// A full-screen ad; it can be closed after a short wait.
class InterstitialAd : public AdBase {
public:
    InterstitialAd(AdsSdk& sdk, std::string unitId);
    ~InterstitialAd() override;
    void LoadAd(const AdRequest& request) { StartLoad(request); }
    // Shows it when loaded; false (nothing shown) otherwise.
    bool Show();

    std::function<void()> onOpening;
    std::function<void()> onClosed;
    std::function<void()> onLeftApplication;
};

// The one rewarded video of the app. Handlers added for an owner are dropped once the owner
// is destroyed, so a placement that left with its scene is never called.
class RewardedVideo : public AdBase {
public:
    explicit RewardedVideo(AdsSdk& sdk) : AdBase(sdk, "") {}
    void LoadAd(const AdRequest& request, const std::string& unitId);
    bool Show();

    void AddRewardedHandler(const Object& owner, std::function<void(const std::string& type, double amount)> fn);
    void AddClosedHandler(const Object& owner, std::function<void()> fn);
    void AddLoadedHandler(const Object& owner, std::function<void()> fn);
    void AddFailedHandler(const Object& owner, std::function<void(const std::string&)> fn);
    size_t handlerCount() const;

private:
    friend class AdsSdk;
    void Answered(bool filled) override;
    template <class F>
    struct Handler {
        Ref<Object> owner;
        F fn;
    };
    std::vector<Handler<std::function<void(const std::string&, double)>>> rewarded_;
    std::vector<Handler<std::function<void()>>> closed_;
    std::vector<Handler<std::function<void()>>> loaded_;
    std::vector<Handler<std::function<void(const std::string&)>>> failed_;
};

class AdOverlay;

class AdsSdk : public WorldSystem {
public:
    const char* profileName() const override { return "Ads"; }
    static AdsSdk& Of(World& world);
    explicit AdsSdk(World& world);
    ~AdsSdk() override;

    // Repeated calls are harmless; every identifier seen is remembered.
    void Initialize(const std::string& appId);
    bool initialized() const { return !appIds_.empty(); }
    const std::vector<std::string>& appIds() const { return appIds_; }

    SimulatedNetwork& network() { return network_; }
    std::unique_ptr<BannerView> CreateBanner(const std::string& unitId, BannerPosition position);
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId);
    RewardedVideo& rewardedVideo() { return *video_; }

    // The full-screen ad on screen, if any, and what the player can do to it.
    bool showingFullScreen() const { return shown_ != nullptr; }
    // Seconds left before the video pays (or the interstitial may be closed); 0 when none.
    float countdown() const { return countdown_; }
    bool canClose() const;
    // The player's close: a video closed before its end gives no reward.
    void CloseShown();
    // The player pressed the ad itself: the app would be left for the advertiser.
    void ClickShown();
    // The overlay's root, for screenshots and tests.
    GameObject* overlay() const;
    int requestsAnswered() const { return answered_; }

    void OnFrameBegin(int frame, float unscaledDt) override;
    void OnSceneUnloading() override;

private:
    friend class AdBase;
    friend class BannerView;
    friend class InterstitialAd;
    friend class RewardedVideo;
    bool NextFill();
    bool BeginShow(AdBase& ad, bool video);
    // `notify` is false when the shown ad itself is being destroyed: its callbacks are gone.
    void EndShow(bool leftApplication, bool notify = true);

    World& world_;
    SimulatedNetwork network_;
    std::vector<std::string> appIds_;
    std::vector<AdBase*> ads_;
    std::vector<AdBase*> due_;  // the loads answering this frame, reused
    std::unique_ptr<RewardedVideo> video_;
    std::unique_ptr<AdOverlay> overlay_;
    AdBase* shown_ = nullptr;
    bool shownIsVideo_ = false;
    bool rewardPaid_ = false;
    float countdown_ = 0;
    long long requests_ = 0;
    long long filled_ = 0;
    int answered_ = 0;
};

}  // namespace rescate::ads

#include "platform/ads/AdsSdk.h"

#include <algorithm>

#include "platform/ads/AdOverlay.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace rescate::ads {

// --- the load every kind shares ---------------------------------------------------------------

AdBase::AdBase(AdsSdk& sdk, std::string unitId) : sdk_(&sdk), unitId_(std::move(unitId)) {
    sdk_->ads_.push_back(this);
}

AdBase::~AdBase() {
    if (sdk_->shown_ == this) sdk_->EndShow(false, false);
    std::erase(sdk_->ads_, this);
}

void AdBase::StartLoad(const AdRequest& request) {
    if (state_ == AdState::Showing) return;  // a shown ad finishes first
    request_ = request;
    state_ = AdState::Loading;
    wait_ = std::max(sdk_->network_.latency, 0.0f);
    ++loadsAsked_;
}

void AdBase::Answered(bool filled) {
    state_ = filled ? AdState::Loaded : AdState::Failed;
    if (filled) {
        if (onLoaded) onLoaded();
    } else if (onFailedToLoad) {
        onFailedToLoad("No fill");
    }
}

// --- banners ------------------------------------------------------------------------------------

BannerView::BannerView(AdsSdk& sdk, std::string unitId, BannerPosition position)
    : AdBase(sdk, std::move(unitId)), position_(position) {}

BannerView::~BannerView() {
    if (GameObject* o = overlay_.get(); o && !o->destroying()) sdk_->world_.Destroy(o);
}

void BannerView::Show() {
    visible_ = true;
    Refresh();
}

void BannerView::Hide() {
    visible_ = false;
    Refresh();
}

bool BannerView::onScreen() const {
    GameObject* o = overlay_.get();
    return o && o->activeSelf();
}

void BannerView::Answered(bool filled) {
    AdBase::Answered(filled);
    Refresh();
}

void BannerView::Refresh() {
    bool want = visible_ && state_ == AdState::Loaded;
    GameObject* o = overlay_.get();
    if (want && !o) {
        o = AdOverlay::BuildBanner(sdk_->world_, position_, unitId_);
        overlay_ = o;
    }
    if (o) o->SetActive(want);
}

// --- interstitials ------------------------------------------------------------------------------

InterstitialAd::InterstitialAd(AdsSdk& sdk, std::string unitId) : AdBase(sdk, std::move(unitId)) {}

InterstitialAd::~InterstitialAd() = default;

bool InterstitialAd::Show() {
    if (!IsLoaded() || !sdk_->BeginShow(*this, false)) return false;
    if (onOpening) onOpening();
    return true;
}

// --- the shared rewarded video ------------------------------------------------------------------

namespace {
template <class List, class... A>
void Call(List& list, A&&... args) {
    // A handler may add handlers or destroy owners; walk a copy and skip the dead.
    std::erase_if(list, [](const auto& h) { return !h.owner; });
    auto copy = list;
    for (auto& h : copy)
        if (h.owner && h.fn) h.fn(args...);
}
}  // namespace

void RewardedVideo::LoadAd(const AdRequest& request, const std::string& unitId) {
    unitId_ = unitId;
    StartLoad(request);
}

bool RewardedVideo::Show() { return IsLoaded() && sdk_->BeginShow(*this, true); }

void RewardedVideo::AddRewardedHandler(const Object& owner, std::function<void(const std::string&, double)> fn) {
    rewarded_.push_back({Ref<Object>(const_cast<Object*>(&owner)), std::move(fn)});
}
void RewardedVideo::AddClosedHandler(const Object& owner, std::function<void()> fn) {
    closed_.push_back({Ref<Object>(const_cast<Object*>(&owner)), std::move(fn)});
}
void RewardedVideo::AddLoadedHandler(const Object& owner, std::function<void()> fn) {
    loaded_.push_back({Ref<Object>(const_cast<Object*>(&owner)), std::move(fn)});
}
void RewardedVideo::AddFailedHandler(const Object& owner, std::function<void(const std::string&)> fn) {
    failed_.push_back({Ref<Object>(const_cast<Object*>(&owner)), std::move(fn)});
}

size_t RewardedVideo::handlerCount() const {
    auto live = [](const auto& list) {
        return std::count_if(list.begin(), list.end(), [](const auto& h) { return h.owner.alive(); });
    };
    return static_cast<size_t>(live(rewarded_) + live(closed_) + live(loaded_) + live(failed_));
}

void RewardedVideo::Answered(bool filled) {
    AdBase::Answered(filled);
    if (filled)
        Call(loaded_);
    else
        Call(failed_, std::string("No fill"));
}

// --- the SDK ------------------------------------------------------------------------------------

AdsSdk& AdsSdk::Of(World& world) {
    if (auto* s = world.system<AdsSdk>()) return *s;
    return world.AddSystem<AdsSdk>(world);
}

AdsSdk::AdsSdk(World& world)
    : world_(world), video_(std::make_unique<RewardedVideo>(*this)), overlay_(std::make_unique<AdOverlay>(world)) {
    // The input starts its frame before this one does, so the back press read here is this frame's.
    Input::Of(world);
}

AdsSdk::~AdsSdk() {
    shown_ = nullptr;
    video_.reset();
}

void AdsSdk::Initialize(const std::string& appId) {
    if (std::find(appIds_.begin(), appIds_.end(), appId) == appIds_.end()) appIds_.push_back(appId);
}

std::unique_ptr<BannerView> AdsSdk::CreateBanner(const std::string& unitId, BannerPosition position) {
    return std::make_unique<BannerView>(*this, unitId, position);
}

std::unique_ptr<InterstitialAd> AdsSdk::CreateInterstitial(const std::string& unitId) {
    return std::make_unique<InterstitialAd>(*this, unitId);
}

bool AdsSdk::NextFill() {
    // Spread the filled requests evenly instead of drawing them: a rate of 0.5 fills every
    // second one, and the game's own random sequence is left alone.
    ++requests_;
    double rate = std::clamp(static_cast<double>(network_.fillRate), 0.0, 1.0);
    if (static_cast<double>(filled_ + 1) <= static_cast<double>(requests_) * rate + 1e-9) {
        ++filled_;
        return true;
    }
    return false;
}

bool AdsSdk::canClose() const {
    if (!shown_) return false;
    return shownIsVideo_ || countdown_ <= 0;
}

bool AdsSdk::BeginShow(AdBase& ad, bool video) {
    if (shown_) return false;  // one full-screen ad at a time
    shown_ = &ad;
    shownIsVideo_ = video;
    rewardPaid_ = false;
    ad.state_ = AdState::Showing;
    countdown_ = video ? network_.videoSeconds : network_.interstitialCloseAfter;
    overlay_->ShowFullScreen(video, ad.unitId(), [this] { CloseShown(); }, [this] { ClickShown(); });
    overlay_->SetCountdown(video, countdown_, canClose());
    return true;
}

void AdsSdk::CloseShown() {
    if (!canClose()) return;
    EndShow(false);
}

void AdsSdk::ClickShown() {
    if (shown_ && !shownIsVideo_) EndShow(true);
}

void AdsSdk::EndShow(bool leftApplication, bool notify) {
    AdBase* ad = shown_;
    if (!ad) return;
    bool video = shownIsVideo_;
    shown_ = nullptr;
    countdown_ = 0;
    ad->state_ = AdState::Idle;  // a shown ad must be loaded again
    overlay_->Hide();
    if (!notify) return;
    if (video) {
        Call(video_->closed_);
    } else {
        auto* inter = static_cast<InterstitialAd*>(ad);
        if (leftApplication && inter->onLeftApplication) inter->onLeftApplication();
        if (inter->onClosed) inter->onClosed();
    }
}

GameObject* AdsSdk::overlay() const { return overlay_->root(); }

void AdsSdk::OnFrameBegin(int, float unscaledDt) {
    // Loads answer in the order they were asked; a callback may create or drop ads.
    // Taken while the callbacks run (one may land here again), kept for the next frame.
    std::vector<AdBase*> due;
    due.swap(due_);
    due.clear();
    for (AdBase* ad : ads_) {
        if (ad->state_ != AdState::Loading) continue;
        ad->wait_ -= unscaledDt;
        if (ad->wait_ <= 0) due.push_back(ad);
    }
    for (AdBase* ad : due) {
        if (std::find(ads_.begin(), ads_.end(), ad) == ads_.end() || ad->state_ != AdState::Loading) continue;
        ++answered_;
        ad->Answered(NextFill());
    }
    if (due.capacity() > due_.capacity()) due_.swap(due);
    if (shown_) {
        // Back belongs to the ad on screen: it closes the ad once it may close, and never
        // reaches the game beneath (which would pause the level or quit from the menu).
        if (Input::Of(world_).TakeMenuBack()) CloseShown();
        if (!shown_) return;
        countdown_ = std::max(countdown_ - unscaledDt, 0.0f);
        if (shownIsVideo_ && countdown_ <= 0 && !rewardPaid_) {
            rewardPaid_ = true;
            Call(video_->rewarded_, std::string("coins"), 1.0);
        }
        if (shown_) overlay_->SetCountdown(shownIsVideo_, countdown_, canClose());
    }
}

void AdsSdk::OnSceneUnloading() {
    // The overlay goes with the scene's objects; an ad on screen then simply ends unseen.
    if (!shown_) return;
    AdBase* ad = shown_;
    shown_ = nullptr;
    countdown_ = 0;
    ad->state_ = AdState::Idle;
    overlay_->Hide();
}

}  // namespace rescate::ads

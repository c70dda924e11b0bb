/*
 * Builds simulated ads out of ordinary scene objects. Small helpers create the canvas, panels and
 * labels; ShowFullScreen assembles them into one ad and keeps handles to its root, countdown text
 * and close button. SetCountdown works through those handles until Hide clears them, so it has an
 * effect only after ShowFullScreen. Clicks leave through the two callbacks given to
 * ShowFullScreen, and when an ad may close is the caller's decision. BuildBanner uses the same
 * helpers but stores nothing in an AdOverlay.
 */
#include "platform/ads/AdOverlay.h"

#include <cmath>
#include <cstdio>

#include "platform/ads/AdsSdk.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiNavigator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rescate::ads {

namespace {

// Above every canvas of the game.
constexpr int kFullScreenOrder = 10000;
// Lower than kFullScreenOrder, so a full-screen ad covers a banner that is still up.
constexpr int kBannerOrder = 9000;

// Reuses a RectTransform that is already there, as on objects made by Panel, and adds one only
// where it is missing.
ui::RectTransform* Rect(GameObject* go, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* rt = go->GetComponent<ui::RectTransform>();
    if (!rt) rt = go->AddComponent<ui::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

GameObject* Panel(World& w, const char* name, GameObject* parent, Color color) {
    GameObject* go = w.CreateObject(name, parent);
    go->AddComponent<ui::RectTransform>();
    go->AddComponent<ui::Image>()->color = color;
    return go;
}

// The text box is stretched over the whole parent; callers that need margins or a shift adjust the
// RectTransform of the returned object.
GameObject* Label(World& w, const char* name, GameObject* parent, const std::string& text, float size,
                  ui::UiAlignment align, Color color, bool bold = false) {
    GameObject* go = w.CreateObject(name, parent);
    Rect(go, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* t = go->AddComponent<ui::Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = align;
    t->color = color;
    if (bold) t->fontStyle = ui::FontStyle::Bold;
    return go;
}

GameObject* Root(World& w, const char* name, int order) {
    GameObject* root = w.CreateObject(name);
    auto* canvas = root->AddComponent<ui::Canvas>();
    canvas->sortOrder = order;
    Rect(root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    return root;
}

}  // namespace

// The world frees its own objects when it goes; nothing to hand back here.
AdOverlay::~AdOverlay() = default;

void AdOverlay::ShowFullScreen(bool video, const std::string& unitId, std::function<void()> onClose,
                               std::function<void()> onClick) {
    // One full-screen ad per overlay: the handles below are about to be overwritten, and the old
    // objects could not be reached for removal afterwards.
    Hide();
    World& w = world_;
    GameObject* root = Root(w, "AdOverlay", kFullScreenOrder);
    root_ = root;
    GameObject* dim = Panel(w, "Backdrop", root, {0.02f, 0.02f, 0.04f, 0.92f});
    Rect(dim, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});

    GameObject* card = Panel(w, "Card", root, video ? Color{0.16f, 0.45f, 0.75f, 1} : Color{0.85f, 0.55f, 0.15f, 1});
    Rect(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {760, 420});
    auto* cardButton = card->AddComponent<ui::Button>();
    cardButton->AddListener(std::move(onClick));
    // With stretched anchors a negative sizeDelta is an inset: on the 760 x 420 card the title
    // gets 720 x 360, 20 free at each side and 30 above and below.
    Label(w, "Title", card, video ? "Rewarded video" : "Advertisement", 46, ui::UiAlignment::UpperCenter,
          Color::White(), true)
        ->GetComponent<ui::RectTransform>()
        ->sizeDelta = {-40, -60};
    Label(w, "Body", card, "Simulated ad - no network\nunit " + unitId, 24, ui::UiAlignment::MiddleCenter,
          {1, 1, 1, 0.85f});

    GameObject* count = w.CreateObject("Countdown", root);
    Rect(count, {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-200, 60});
    auto* ct = count->AddComponent<ui::Text>();
    ct->fontSize = 30;
    ct->alignment = ui::UiAlignment::MiddleCenter;
    ct->color = Color::White();
    countdown_ = count;

    GameObject* close = Panel(w, "Close", root, {0.9f, 0.9f, 0.9f, 1});
    Rect(close, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {150, 60});
    auto* button = close->AddComponent<ui::Button>();
    button->AddListener(std::move(onClose));
    Label(w, "Label", close, "Close X", 28, ui::UiAlignment::MiddleCenter, {0.1f, 0.1f, 0.1f, 1}, true);
    close_ = close;
    // Keys and pads close it too, once it may close: the framed close button, or back. Only
    // the close button is in reach, so no press opens the ad by mistake.
    auto* nav = root->AddComponent<ui::UiNavigator>();
    nav->scope = Ref<GameObject>(close);
    nav->firstSelected = Ref<ui::Selectable>(button);
    ui::UiAction back;
    back.target = Ref<GameObject>(close);
    back.hasTarget = true;
    back.method = Name("Click");
    nav->onBack.push_back(back);
    // No real countdown gives -1, so the first SetCountdown for this ad always writes. With values
    // left from the previous ad, an equal start would be skipped and the new text would stay
    // empty.
    shownSeconds_ = shownState_ = -1;
}

void AdOverlay::SetCountdown(bool video, float seconds, bool closable) {
    GameObject* count = countdown_.get();
    GameObject* close = close_.get();
    if (!count || !close) return;
    // Rounds up, so 4.2 s left reads as 5 and 0 appears only when the time is really over.
    int whole = static_cast<int>(std::ceil(std::max(seconds, 0.0f)));
    int state = closable ? 1 : 0;
    if (whole == shownSeconds_ && state == shownState_) return;  // the texts change once a second
    shownSeconds_ = whole;
    shownState_ = state;
    // Written into the text's own room: a countdown ticking over a fight asks the heap for nothing.
    char text[96] = "";
    // An interstitial with no seconds left matches no branch, and the empty text clears the line.
    if (video && whole > 0)
        std::snprintf(text, sizeof text, "Reward in %d s - closing now gives no reward", whole);
    else if (video)
        std::snprintf(text, sizeof text, "Reward earned");
    else if (whole > 0)
        std::snprintf(text, sizeof text, "You can close this ad in %d s", whole);
    count->GetComponent<ui::Text>()->text.assign(text);
    close->GetComponent<ui::Button>()->interactable = closable;
}

void AdOverlay::Hide() {
    // Hidden at once, freed at the end of the frame: the close button may be mid-click.
    if (GameObject* r = root_.get()) {
        r->SetActive(false);
        world_.Destroy(r);
    }
    // The destroyed objects last until the end of the frame, so the handles are cleared by hand:
    // from here root() gives null and SetCountdown returns early.
    root_.reset();
    countdown_.reset();
    close_.reset();
}

// The caller keeps the returned root and must show, hide and destroy it, as BannerView does
// through its own handle.
GameObject* AdOverlay::BuildBanner(World& w, BannerPosition position, const std::string& unitId) {
    GameObject* root = Root(w, "AdBanner", kBannerOrder);
    bool bottom = position == BannerPosition::Bottom;
    GameObject* strip = Panel(w, "Strip", root, {0.95f, 0.95f, 0.92f, 0.97f});
    // Anchor and pivot share the same edge, so the strip lies inside the screen: y 0 grows up from
    // the bottom, y 1 down from the top. Its size is the 320 x 50 banner times 1.5.
    Rect(strip, {0.5f, bottom ? 0.0f : 1.0f}, {0.5f, bottom ? 0.0f : 1.0f}, {0.5f, bottom ? 0.0f : 1.0f}, {0, 0},
         {480, 75});
    GameObject* tag = Panel(w, "Tag", strip, {0.95f, 0.75f, 0.1f, 1});
    Rect(tag, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, 0}, {56, 30});
    Label(w, "Ad", tag, "AD", 20, ui::UiAlignment::MiddleCenter, {0.1f, 0.1f, 0.1f, 1}, true);
    GameObject* text = Label(w, "Text", strip, "Simulated banner  " + unitId, 20, ui::UiAlignment::MiddleCenter,
                             {0.15f, 0.15f, 0.2f, 1});
    // Moves the centred text 30 to the right, away from the tag, which takes up 8 to 64 from the
    // strip's left edge.
    text->GetComponent<ui::RectTransform>()->anchoredPosition = {30, 0};
    return root;
}

}  // namespace rescate::ads

// The player's HUD links and layout, colours, noise and footsteps.
#include "character/PrTopDownCharInventory.h"

#include <algorithm>
#include <cmath>

#include "cameras/PrTopDownCamera.h"
#include "cameras/SplitScreen.h"
#include "character/PrTopDownCharController.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "weapons/PrWeapon.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

namespace {
// Feeds the player's senses: it lays the HUD out for a whole or split window, tints the character,
// plays footsteps and shows landed hits and low health. SetSplitScreen stores the view settings
// that InitializeHUD reads, so it has to run first. HitLanded starts a countdown in
// hitMarkerLeft_, which UpdateHitFeedback runs down while it fades and places the marker.
// Footsteps and MakeNoise both write actualNoise, so the later call decides its value.
const Name kSpeed("Speed"),
    kMaskedColorA("_MaskedColorA");
// The resolution the HUD template is laid out for.
const Vec2 kHudReference{1280, 720};
}  // namespace

// Accepts null and objects without an Image, so callers can pass optional HUD links unchecked.
void PrTopDownCharInventory::SetImageColor(GameObject* go, const Color& c) {
    if (go)
        if (auto* img = go->GetComponent<ui::Image>()) img->color = c;
}

// Finds the HUD's roots from known pieces: the parent of the damage overlay and the grandparent of
// the weapon picture. Moving either piece to another depth in the hierarchy changes what is
// destroyed here.
void PrTopDownCharInventory::DestroyHUD() {
    if (PrWeapon* w = activeWeapon()) w->updateHUD = false;
    if (GameObject* d = HUDDamageFullScreen.get())
        if (Transform* p = d->transform().parent()) world().Destroy(&p->gameObject());
    if (GameObject* pic = HUDWeaponPicture.get())
        if (Transform* p = pic->transform().parent())
            if (Transform* gp = p->parent()) world().Destroy(&gp->gameObject());
}

// The mode picks the palette and teamIndex the entry in it; mode 0 has a single colour and ignores
// the index. Without a matching colour the materials keep the one they have.
void PrTopDownCharInventory::SetPlayerColors(int mode, int teamIndex, PrPlayerSettings* settings) {
    if (!changeColorsInMultiplayer || !settings) return;
    const PrPlayerSettings& s = *settings;
    // Reports whether teamIndex has an entry; with four colours, index 4 or -1 gives false and
    // leaves `out` untouched.
    auto entry = [&](const std::vector<Color>& v, Color& out) {
        if (teamIndex < 0 || static_cast<size_t>(teamIndex) >= v.size()) return false;
        out = v[static_cast<size_t>(teamIndex)];
        return true;
    };
    Color colour;
    bool apply = false;
    switch (mode) {
        case 0: apply = s.useSinglePlayerColor; colour = s.singlePlayerColor; break;
        case 1: apply = entry(s.playerColor, colour); break;
        case 2: apply = s.useCoopPlayerColor && entry(s.coopPlayerColor, colour); break;
        case 3: apply = entry(s.teamColor, colour); break;
        default: break;
    }
    // Also the way out for an unknown mode, whose `apply` is still false.
    if (!apply) return;
    for (auto& r : MeshRenderers)
        if (Renderer* mr = r.get()) {
            mr->material().SetColor(kMaskedColorA, colour);
            if (mode == 3) Log::Info(std::to_string(teamIndex));
        }
}

// Hangs a trigger sphere one metre above the character's origin, tagged as noise so that it can be
// told from the body.
void PrTopDownCharInventory::CreateNoiseTrigger() {
    GameObject* n = world().CreateObject(names::PlayerNoiseTrigger, &gameObject());
    n->SetTag(tags::Noise);
    n->transform().SetPosition(transform().position() + Vec3(0, 1, 0));
    auto* sphere = n->AddComponent<SphereCollider>();
    sphere->SetTrigger(true);
    // Silent until a noise gives the sphere some size.
    sphere->SetRadius(0);
    NoiseTrigger = sphere;
}

// Accepts the step types "Rifle" and empty, and drops the rest. Steps closer together than
// FootStepsRate are dropped too, which keeps overlapping calls from doubling the sound.
void PrTopDownCharInventory::FootStep(std::string_view stepType) {
    if (stepType != "Rifle" && !stepType.empty()) return;
    float now = world().time().time;
    if (Footsteps.empty() || now < LastFootStepTime + FootStepsRate) return;
    const std::string& clip = Footsteps.size() >= 2
                                  ? Footsteps[static_cast<size_t>(world().random().Range(0, static_cast<int>(Footsteps.size())))]
                                  : Footsteps[0];
    float speed = charAnimator ? charAnimator->GetFloat(kSpeed) : 0.0f;
    // Faster movement is louder, and aiming halves it: speed 0.8 at general volume 1 gives 0.8, or
    // 0.4 while aiming, which becomes a noise of 4 metres. Without an animator the speed counts as
    // 0.
    float volume = speed * GeneralFootStepsVolume;
    if (Aiming) volume *= 0.5f;
    if (AudioSource* a = Audio.get()) a->PlayOneShot(clip, volume);
    actualNoise = volume * 10.0f;
    LastFootStepTime = now;
}

// Changes nothing on screen by itself; InitializeHUD applies both values.
void PrTopDownCharInventory::SetSplitScreen(bool active, int tPlayers) {
    splitScreen = active;
    totalPlayers = tPlayers;
}

// Climbs from the health bar, or from the bullets text when there is no bar, to the nearest
// canvas, the piece itself included. Null when neither piece is linked or no canvas lies above it.
ui::Canvas* PrTopDownCharInventory::HudCanvas() const {
    GameObject* piece = HUDHealthBar ? HUDHealthBar.get() : HUDWeaponBullets.get();
    for (Transform* t = piece ? &piece->transform() : nullptr; t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<ui::Canvas>()) return c;
    return nullptr;
}

void PrTopDownCharInventory::InitializeHUD() {
    SetImageColor(HUDDamageFullScreen.get(), Color(1, 1, 1, 0));
    int player = playerNumber();
    ui::Canvas* canvas = HudCanvas();
    // Player numbers start at 1, views at 0.
    const std::optional<Vec4> view = splitScreen ? SplitScreen::Viewport(totalPlayers, player - 1) : std::nullopt;
    if (canvas && view) {
        // The whole HUD, damage overlay included, lays itself out inside this player's view.
        canvas->viewport = *view;
        // A smaller reference makes each piece larger: at factor 1.4 it is about 914 by 514
        // instead of 1280 by 720. The floor of 0.1 keeps a zero factor from dividing by zero.
        canvas->referenceResolution = kHudReference / std::max(splitScaleFactor, 0.1f);
        // Player 1's listener stays on; those on the other players' cameras are turned off.
        if (player != 1)
            if (PrTopDownCharController* c = charController.get())
                if (PrTopDownCamera* cam = c->CamScript.get())
                    if (AudioListener* l = cam->gameObject().GetComponentInChildren<AudioListener>(true)) l->SetEnabled(false);
    } else if (!splitScreen) {
        GameObject* panel = nullptr;
        if (GameObject* bar = HUDWeaponBulletsBar.get())
            if (Transform* p = bar->transform().parent()) panel = &p->gameObject();
        if (panel) {
            // In one shared window the weapon panels stand side by side: with an offset of 200,
            // player 1 stays put and player 3 moves by 400. The shift is added to the current
            // place, so each further call moves the panel again.
            Vec3 lp = panel->transform().localPosition();
            panel->transform().SetLocalPosition(Vec3(lp.x + multiplayerHUDOffset * static_cast<float>(player - 1), lp.y, 0));
        }
    }
    if (GameObject* colourBar = HUDColorBar.get())
        if (PrTopDownCharController* c = charController.get())
            if (PrPlayerSettings* s = c->playerSettings.get())
                if (player >= 1 && static_cast<size_t>(player) <= s->playerColor.size())
                    SetImageColor(colourBar, s->playerColor[static_cast<size_t>(player - 1)]);
}

void PrTopDownCharInventory::PlayClip(const std::string& clip, float volume) {
    if (AudioSource* a = Audio.get(); a && !clip.empty()) a->PlayOneShot(clip, volume);
}

// The scale weakens both motors but leaves the duration alone.
void PrTopDownCharInventory::Rumble(const RumbleKind& kind, float scale) {
    Input::Of(world()).Rumble(playerNumber(), kind.low * scale, kind.high * scale, kind.seconds);
}

// The damage dealt plays no part. A new hit restarts the marker's full time instead of adding to
// it.
void PrTopDownCharInventory::HitLanded(int) {
    if (isDead) return;
    hitMarkerLeft_ = hitMarkerTime;
    PlayClip(HitSFX);
}

void PrTopDownCharInventory::NearbyExplosion(float closeness) {
    if (!isDead) Rumble(kBlastRumble, math::Clamp01(closeness));
}

void PrTopDownCharInventory::UpdateHitFeedback(float dt, float now) {
    if (GameObject* marker = HUDHitMarker.get()) {
        hitMarkerLeft_ = std::max(0.0f, hitMarkerLeft_ - dt);
        const bool show = hitMarkerLeft_ > 0 && AimTarget && !isDead;
        marker->SetActive(show);
        if (show) {
            // On this player's own view when split, else on the shared one.
            Camera* cam = nullptr;
            // An inactive camera of the player's own is passed over for the main one.
            if (PrTopDownCharController* c = charController.get())
                if (PrTopDownCamera* own = c->CamScript.get(); own && own->gameObject().activeInHierarchy())
                    cam = own->gameObject().GetComponentInChildren<Camera>();
            if (!cam) cam = Camera::Main(world());
            // Runs from 1 at the hit down to 0; a marker time of zero must not divide.
            const float k = hitMarkerTime > 0 ? hitMarkerLeft_ / hitMarkerTime : 0.0f;
            // With 0.09 of 0.18 seconds left, k is 0.5, so the opacity is 0.8 and the size 1.15.
            // The opacity stays full until k falls below 0.7.
            SetImageColor(marker, Color(1, 1, 1, std::min(1.0f, 0.3f + k)));
            marker->transform().SetLocalScale(Vec3(1.0f + 0.6f * k * k, 1.0f + 0.6f * k * k, 1));
            auto* rt = marker->GetComponent<ui::RectTransform>();
            ui::Canvas* canvas = HudCanvas();
            auto* root = canvas ? canvas->GetComponent<ui::RectTransform>() : nullptr;
            if (cam && rt && root) {
                const Vec3 p = cam->WorldToScreenPoint(AimTarget->transform().position());
                // A point behind the camera has no usable screen place, so the marker then stays
                // where it was.
                if (p.z > 0) rt->PlaceAt(Vec2(p.x, p.y), root->frame());
            }
        }
    }
    // Low health: the bar throbs toward white and the overlay breathes red, about 1.6 times a second.
    const bool low = !isDead && vitals.health > 0 &&
                     static_cast<float>(vitals.health) <= lowHealthFraction * static_cast<float>(vitals.maxHealth);
    // With a start health of 100 and a fraction of 0.3, the pulse runs from 30 points down to 1.
    if (low) {
        const float pulse = 0.5f + 0.5f * std::sin(now * 2.0f * math::kPi * 1.6f);
        SetImageColor(HUDHealthBar.get(), math::Lerp(healthBarColour_, Color(1, 0.9f, 0.9f, 1), 0.6f * pulse));
        // The damage flash writes the same overlay, so the stronger of the two wins; the pulse
        // alone moves between 0.1 and 0.3.
        const float flash = vitals.damaged ? vitals.damagedTimer * 0.5f : 0.0f;
        SetImageColor(HUDDamageFullScreen.get(), Color(1, 1, 1, std::max(flash, 0.1f + 0.2f * pulse)));
    } else if (lowPulse_) {
        // Runs once, on the first update after the low state ends, to undo the last pulse colour.
        SetImageColor(HUDHealthBar.get(), healthBarColour_);
        SetImageColor(HUDDamageFullScreen.get(), Color(1, 1, 1, 0));
    }
    lowPulse_ = low;
}

void PrTopDownCharInventory::MakeNoise(float volume) { actualNoise = volume; }

}  // namespace rescate

// The player's HUD links and layout, colours, noise and footsteps.
#include "character/PrTopDownCharInventory.h"

#include "cameras/PrTopDownCamera.h"
#include "character/PrTopDownCharController.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "weapons/PrWeapon.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

namespace {
const Name kSpeed("Speed"),
    kMaskedColorA("_MaskedColorA");
}  // namespace

void PrTopDownCharInventory::SetImageColor(GameObject* go, const Color& c) {
    if (go)
        if (auto* img = go->GetComponent<ui::Image>()) img->color = c;
}

void PrTopDownCharInventory::DestroyHUD() {
    if (PrWeapon* w = activeWeapon()) w->updateHUD = false;
    if (GameObject* d = HUDDamageFullScreen.get())
        if (Transform* p = d->transform().parent()) world().Destroy(&p->gameObject());
    if (GameObject* pic = HUDWeaponPicture.get())
        if (Transform* p = pic->transform().parent())
            if (Transform* gp = p->parent()) world().Destroy(&gp->gameObject());
}

void PrTopDownCharInventory::SetPlayerColors(int mode, int teamIndex, PrPlayerSettings* settings) {
    if (!changeColorsInMultiplayer || !settings) return;
    const PrPlayerSettings& s = *settings;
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
    if (!apply) return;
    for (auto& r : MeshRenderers)
        if (Renderer* mr = r.get()) {
            mr->material().SetColor(kMaskedColorA, colour);
            if (mode == 3) Log::Info(std::to_string(teamIndex));
        }
}

void PrTopDownCharInventory::CreateNoiseTrigger() {
    GameObject* n = world().CreateObject(names::PlayerNoiseTrigger, &gameObject());
    n->SetTag(tags::Noise);
    n->transform().SetPosition(transform().position() + Vec3(0, 1, 0));
    auto* sphere = n->AddComponent<SphereCollider>();
    sphere->SetTrigger(true);
    sphere->SetRadius(0);
    NoiseTrigger = sphere;
}

void PrTopDownCharInventory::FootStep(std::string_view stepType) {
    if (stepType != "Rifle" && !stepType.empty()) return;
    float now = world().time().time;
    if (Footsteps.empty() || now < LastFootStepTime + FootStepsRate) return;
    const std::string& clip = Footsteps.size() >= 2
                                  ? Footsteps[static_cast<size_t>(world().random().Range(0, static_cast<int>(Footsteps.size())))]
                                  : Footsteps[0];
    float speed = charAnimator ? charAnimator->GetFloat(kSpeed) : 0.0f;
    float volume = speed * GeneralFootStepsVolume;
    if (Aiming) volume *= 0.5f;
    if (AudioSource* a = Audio.get()) a->PlayOneShot(clip, volume);
    actualNoise = volume * 10.0f;
    LastFootStepTime = now;
}

void PrTopDownCharInventory::SetSplitScreen(bool active, int tPlayers) {
    splitScreen = active;
    totalPlayers = tPlayers;
}

void PrTopDownCharInventory::InitializeHUD() {
    GameObject* damage = HUDDamageFullScreen.get();
    SetImageColor(damage, Color(1, 1, 1, 0));
    GameObject* panel = nullptr;
    if (GameObject* bar = HUDWeaponBulletsBar.get())
        if (Transform* p = bar->transform().parent()) panel = &p->gameObject();
    int player = playerNumber();
    if (splitScreen) {
        if (panel) panel->transform().SetLocalScale(panel->transform().localScale() * splitScaleFactor);
        if (totalPlayers >= 2 && totalPlayers <= 4 && panel) {
            if (damage) {
                Vec3 s = damage->transform().localScale() * 1.01f;
                s.x *= 0.5f;
                if (totalPlayers >= 3) s.y *= 0.5f;
                damage->transform().SetLocalScale(s);
            }
            Vec3 lp = panel->transform().localPosition();
            Vec2 base = Vec2(lp.x, lp.y) - splitMargins;
            float sx = splitOff.x, sy = splitOff.y;
            Vec2 at = base, off{0, 0};
            switch (totalPlayers * 10 + player) {
                case 21: off = {-0.5f * sx, 0}; break;
                case 22: at = base + Vec2(sx, 0); off = {0.5f * sx, 0}; break;
                case 31: at = base + Vec2(0.5f * sx, sy); off = {0, 0.5f * sy}; break;
                case 32: off = {-0.5f * sx, -0.5f * sy}; break;
                case 33: at = base + Vec2(sx, 0); off = {0.5f * sx, -0.5f * sy}; break;
                case 41: at = base + Vec2(0, sy); off = {-0.5f * sx, 0.5f * sy}; break;
                case 42: at = base + Vec2(sx, sy); off = {0.5f * sx, 0.5f * sy}; break;
                case 43: off = {-0.5f * sx, -0.5f * sy}; break;
                case 44: at = base + Vec2(sx, 0); off = {0.5f * sx, -0.5f * sy}; break;
                default: break;
            }
            panel->transform().SetLocalPosition(Vec3(at.x, at.y, 0));
            if (damage) damage->transform().SetLocalPosition(damage->transform().localPosition() + Vec3(off.x, off.y, 0));
            if (player != 1)
                if (PrTopDownCharController* c = charController.get())
                    if (PrTopDownCamera* cam = c->CamScript.get())
                        if (AudioListener* l = cam->gameObject().GetComponentInChildren<AudioListener>(true)) l->SetEnabled(false);
        }
    } else if (panel) {
        Vec3 lp = panel->transform().localPosition();
        panel->transform().SetLocalPosition(Vec3(lp.x + multiplayerHUDOffset * static_cast<float>(player - 1), lp.y, 0));
    }
    if (GameObject* colourBar = HUDColorBar.get())
        if (PrTopDownCharController* c = charController.get())
            if (PrPlayerSettings* s = c->playerSettings.get())
                if (player >= 1 && static_cast<size_t>(player) <= s->playerColor.size())
                    SetImageColor(colourBar, s->playerColor[static_cast<size_t>(player - 1)]);
}

void PrTopDownCharInventory::MakeNoise(float volume) { actualNoise = volume; }

}  // namespace rescate

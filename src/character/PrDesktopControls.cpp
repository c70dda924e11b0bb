#include "character/PrDesktopControls.h"

#include "character/PrTopDownCharController.h"
#include "character/PrTopDownCharInventory.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Joystick.h"

namespace rescate {

namespace {
// The controller's and the inventory's messages for the sprint and grenade buttons.
const Name kStartSprint("EmpezarSprint"), kStopSprint("PararSprint"), kThrowGrenade("lanzaGranadas"), kPresiona("presiona");
}  // namespace

RESCATE_REFLECT(PrDesktopControls) {
    r.field("aimPush", &PrDesktopControls::aimPush).field("stickDead", &PrDesktopControls::stickDead);
}

void PrDesktopControls::Start() {
    controller_ = GetComponent<PrTopDownCharController>();
    if (auto* inv = GetComponent<PrTopDownCharInventory>()) stick_ = inv->variableJoystickFire;
    if (PrTopDownCharController* c = controller_.get()) {
        const auto& names = c->playerCtrlMap;
        if (names.size() > InputSlot::Fire) {
            lookX_ = Name(names[InputSlot::LookX]);
            lookY_ = Name(names[InputSlot::LookY]);
            fireTrigger_ = Name(names[InputSlot::FireTrigger]);
            aim_ = Name(names[InputSlot::Aim]);
            fire_ = Name(names[InputSlot::Fire]);
            sprint_ = Name(names[InputSlot::Sprint]);
            throw_ = Name(names[InputSlot::Throw]);
            use_ = Name(names[InputSlot::Use]);
        }
    }
}

Vec2 PrDesktopControls::StickFor(const PrTopDownCharController* c, const Vec3& d) {
    // The controller turns stick values by the camera's yaw; undo it.
    float yaw = 0;
    if (c)
        if (GameObject* cam = c->m_Cam.get()) {
            Transform* rig = cam->transform().parent();
            yaw = math::EulerAngles(rig ? rig->rotation() : cam->transform().rotation()).y;
        }
    Vec3 local = math::AngleAxis(-yaw, math::Up) * Vec3(d.x, 0, d.z);
    Vec2 v(local.x, local.z);
    float m = glm::length(v);
    return m > 1e-4f ? v / m : Vec2(0, 0);
}

void PrDesktopControls::Update() {
    ui::Joystick* stick = stick_.get();
    PrTopDownCharController* c = controller_.get();
    if (!c || world().bot() || world().time().timeScale == 0) return;  // a paused game takes no orders
    Input& in = Input::Of(world());
    if (in.GetButtonDown(sprint_)) gameObject().SendMessage(kStartSprint);
    if (in.GetButtonUp(sprint_)) gameObject().SendMessage(kStopSprint);
    if (in.GetButtonDown(throw_)) gameObject().SendMessage(kThrowGrenade);
    if (in.GetButtonDown(use_)) gameObject().SendMessage(kPresiona);
    if (!stick || stick->held()) return;
    const bool fire = in.GetButton(fire_) || in.GetAxis(fireTrigger_) > 0.5f;

    Vec2 look(in.GetAxis(lookX_), in.GetAxis(lookY_));
    if (glm::length(look) > stickDead) {
        mouseDriving_ = false;
        // The right stick aims the way the touch stick does: the aim point follows the stick.
        if (!c->JoystickEnabled) {
            c->JoystickEnabled = true;
            c->ActivateJoystick(true);
        }
        Vec2 dir = glm::normalize(look);
        stick->SetInput(dir * (fire ? 1.0f : std::max(aimPush, std::min(glm::length(look), 0.45f))));
        return;
    }
    // The mouse belongs to player 1, and only once it has moved or clicked.
    if (c->playerNmb != 1 || !in.mousePresent() || !in.touches().empty()) {
        if (!mouseDriving_) stick->SetInput(Vec2(0, 0));
        return;
    }
    Vec2 mouse = in.mousePosition();
    bool aimHeld = in.GetButton(aim_);
    if (mouse != lastMouse_ || fire || aimHeld) mouseDriving_ = true;
    lastMouse_ = mouse;
    if (!mouseDriving_) return;
    // The mouse aims at the point under the cursor.
    if (c->JoystickEnabled) {
        c->JoystickEnabled = false;
        c->ActivateJoystick(false);
    }
    GameObject* marker = c->AimTargetVisual.get();
    Vec2 dir = marker ? ToStick(marker->transform().position() - transform().position()) : Vec2(0, 0);
    if (dir == Vec2(0, 0)) dir = ToStick(transform().forward());
    // Twin-stick feel: the character faces the cursor and the left button fires.
    stick->SetInput(fire ? dir : dir * aimPush);
}

}  // namespace rescate

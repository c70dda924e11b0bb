#pragma once
// Desktop and gamepad controls for what the touch screen does with on-screen sticks and
// buttons. The sprint, throw and use buttons run the touch operations (EmpezarSprint/PararSprint,
// lanzaGranadas, presiona). For the fire stick: once the mouse moves, the stick
// points from the character toward the cursor with a light push (the character aims there)
// and the left button makes it a full push (it fires); the player's right stick points it
// directly, with the fire trigger or button as the full push. Touch play leaves it alone.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Names.h"

namespace rescate {

class PrTopDownCharController;
namespace ui {
class Joystick;
}

class PrDesktopControls : public Behaviour {
    RESCATE_CLASS(PrDesktopControls, Behaviour)
public:
    float aimPush = 0.35f;   // stick deflection for aiming only, 0.2..0.5
    float stickDead = 0.25f; // right-stick dead zone

    void Start() override;
    void Update() override;

    // A unit stick value that moves or aims the character along `worldDir`, given that its
    // controller turns stick values by the camera's yaw.
    static Vec2 StickFor(const PrTopDownCharController* controller, const Vec3& worldDir);

private:
    Vec2 ToStick(const Vec3& worldDir) const { return StickFor(controller_.get(), worldDir); }
    Ref<PrTopDownCharController> controller_;
    Ref<ui::Joystick> stick_;
    Name lookX_, lookY_, fireTrigger_, aim_, fire_, sprint_, throw_, use_;
    Vec2 lastMouse_{0, 0};
    bool mouseDriving_ = false;
};

}  // namespace rescate

/*
 * Turns a camera pivot about the up axis, by a fixed step or to the slider's angle, and does
 * nothing if a reference it needs is missing.
 */
#include "frontend/CameraRotation.h"

#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(CameraRotation) {
    r.field("cameraPivot", &CameraRotation::cameraPivot)
        .field("sliderCamara", &CameraRotation::sliderCamara)
        .message<&CameraRotation::rotate90>("rotate90")
        .message<&CameraRotation::rotateSlider>("rotateSlider");
}

void CameraRotation::rotate90() {
    if (GameObject* p = cameraPivot.get())
        p->transform().SetRotation(p->transform().rotation() * math::AngleAxis(kStepDegrees, math::Up));
}

// Sets the rotation outright, so earlier turns by rotate90 are lost.
void CameraRotation::rotateSlider() {
    GameObject* p = cameraPivot.get();
    ui::Slider* s = sliderCamara.get();
    if (p && s) p->transform().SetRotation(math::AngleAxis(s->value, math::Up));
}

}  // namespace rescate

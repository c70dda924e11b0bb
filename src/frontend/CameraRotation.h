#pragma once
// Turns the menu camera's pivot about the vertical axis, by a button or a slider.
#include "platform/core/Behaviour.h"
#include "platform/ui/Slider.h"

namespace rescate {

class CameraRotation : public Behaviour {
    RESCATE_CLASS(CameraRotation, Behaviour)
public:
    Ref<GameObject> cameraPivot;
    Ref<ui::Slider> sliderCamara;  // degrees

    static constexpr float kStepDegrees = 22.5f;
    // One step of 22.5 degrees, whatever the name says.
    void rotate90();
    void rotateSlider();
};

}  // namespace rescate

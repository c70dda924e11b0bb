/*
 * Copies the main camera's rotation at each update; without a main camera the object keeps its
 * own.
 */
#include "effects/PrLookToCamera.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace rescate {

RESCATE_REFLECT(PrLookToCamera) {}

void PrLookToCamera::Update() {
    if (Camera* cam = Camera::Main(world())) transform().SetRotation(cam->transform().rotation());
}

}  // namespace rescate

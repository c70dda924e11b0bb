#pragma once
// A soft dark disc on the ground under an object: the characters' simple shadow.
#include "platform/render/Renderer.h"

namespace rescate {

class BlobShadow : public Renderer {
    RESCATE_CLASS(BlobShadow, Renderer)
public:
    BlobShadow();
    float size = 1;            // diameter, metres
    float groundHeight = 0;    // y of the ground the disc lies on
    float opacity = 0.45f;

    bool BuildGeometry(DynamicGeometry& out, const ViewInfo& view, Vec3& sortPoint) override;
};

}  // namespace rescate

#pragma once
// Draws a mesh (a built-in primitive or a glTF model) with one material per sub-mesh.
// In data: {"type": "MeshRenderer", "mesh": "box", "materials": [{"_Color": [1, 0, 0]}]}.
#include <string>

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace rescate {

class MeshRenderer : public Renderer {
    RESCATE_CLASS(MeshRenderer, Renderer)
public:
    MeshRenderer() : Renderer(RenderKind::Mesh) {}
    std::string mesh = "box";

    // The mesh to draw; null (after one error line) when the name or file is bad.
    const Mesh* sharedMesh();
    void SetMesh(std::string nameOrPath);

    void Awake() override;

private:
    const Mesh* resolved_ = nullptr;
    std::string resolvedName_;
    bool failed_ = false;
};

}  // namespace rescate

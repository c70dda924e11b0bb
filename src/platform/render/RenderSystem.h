#pragma once
// What the renderer draws: the enabled cameras, lights and renderers of the world, kept in
// lists that behaviours join when enabled and leave when disabled, so a frame walks no
// object tree and allocates nothing. Works headless too (camera maths, material writes).
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/WorldSystem.h"

namespace rescate {

class Camera;
class Light;
class Renderer;

class RenderSystem : public WorldSystem {
public:
    const char* profileName() const override { return "Rendering"; }
    explicit RenderSystem(World& world);
    static RenderSystem& Of(World& world);
    // The system if it exists, without creating it (teardown paths).
    static RenderSystem* Find(World& world);

    void Add(Camera& c);
    void Remove(Camera& c);
    void Add(Light& l);
    void Remove(Light& l);
    void Add(Renderer& r);
    void Remove(Renderer& r);

    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<Renderer*>& renderers() const { return renderers_; }

    // The enabled camera on an active object tagged "MainCamera" (the first enabled one).
    Camera* mainCamera() const;
    // Window size in pixels (the input model's screen size, which the window keeps current).
    Vec2 screenSize() const;

    // Light the scene gets without any light; the scene file's settings may set
    // "ambientLight": [r, g, b].
    Color ambient{0.32f, 0.34f, 0.38f, 1};

    void OnSceneLoaded() override;

private:
    World& world_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<Renderer*> renderers_;
};

}  // namespace rescate

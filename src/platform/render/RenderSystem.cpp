/*
 * Keeps the lists of cameras, lights and renderers that a frame works from, and answers questions
 * about the main camera, the screen size and the ambient light. The lists hold plain pointers and
 * own nothing, so an object must be removed before it is destroyed.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "platform/core/World.h"

namespace rescate {

namespace {
// Adding an item twice keeps one entry, so a single Remove is enough.
template <class T>
void AddUnique(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
// Erases instead of swapping in the last item, which would break the order; an item not in the
// list is ignored.
template <class T>
void RemoveKeepOrder(std::vector<T*>& list, T& item) {
    auto it = std::find(list.begin(), list.end(), &item);
    if (it != list.end()) list.erase(it);
}
}  // namespace

RenderSystem::RenderSystem(World& world) : world_(world) {
    cameras_.reserve(16);
    lights_.reserve(64);
    renderers_.reserve(1024);
}

RenderSystem* RenderSystem::Find(World& world) { return world.system<RenderSystem>(); }

// Creates the system on first use, unlike Find, which may return null.
RenderSystem& RenderSystem::Of(World& world) {
    if (auto* s = world.system<RenderSystem>()) return *s;
    return world.AddSystem<RenderSystem>(world);
}

// Creation order is kept: it is the draw order of equal-depth cameras and of UI-less scenes.
void RenderSystem::Add(Camera& c) { AddUnique(cameras_, c); }
void RenderSystem::Remove(Camera& c) { RemoveKeepOrder(cameras_, c); }
void RenderSystem::Add(Light& l) { AddUnique(lights_, l); }
void RenderSystem::Remove(Light& l) { RemoveKeepOrder(lights_, l); }
void RenderSystem::Add(Renderer& r) { AddUnique(renderers_, r); }
void RenderSystem::Remove(Renderer& r) { RemoveKeepOrder(renderers_, r); }

Camera* RenderSystem::mainCamera() const {
    static const Name kMain("MainCamera");
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled() && c->gameObject().CompareTag(kMain)) return c;
    return nullptr;
}

Vec2 RenderSystem::screenSize() const {
    Vec2 s = Input::Of(world_).devices().screenSize;
    // At least 1 in each direction, so a zero-sized window cannot cause a division by zero in
    // aspect ratios.
    return {std::max(s.x, 1.0f), std::max(s.y, 1.0f)};
}

void RenderSystem::OnSceneLoaded() {
    const auto& settings = world_.scenes().sceneSettings();
    // Reset first, so a scene with a missing or malformed setting does not inherit the previous
    // scene's light.
    ambient = {0.32f, 0.34f, 0.38f, 1};
    if (auto it = settings.find("ambientLight"); it != settings.end() && it->is_array() && it->size() >= 3) {
        const auto& a = *it;
        if (a[0].is_number() && a[1].is_number() && a[2].is_number())
            ambient = {a[0].get<float>(), a[1].get<float>(), a[2].get<float>(), 1};
    }
}

}  // namespace rescate

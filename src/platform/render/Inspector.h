#pragma once
// The debug inspector: a Dear ImGui overlay (F12 shows and hides it) listing the scene's
// objects, their behaviours and every registered field, editable live. Edits go through the
// field's own JSON reader, so the inspector accepts exactly what a scene file accepts.
#include <SDL.h>

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Handle.h"

namespace rescate {

class World;
class GameObject;
class ClassInfo;
struct FieldInfo;

class Inspector {
public:
    explicit Inspector(World& world);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    void Init(SDL_Window* window, void* glContext);
    // True when the inspector used the event (its toggle key, or input while it is in use).
    bool HandleEvent(const SDL_Event& e);
    void Draw(int width, int height);

    bool visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    void Select(GameObject* go) { selected_ = go; }
    SDL_Keycode toggleKey = SDLK_F12;

    // Writes JSON text into a field of `target` through the field's reader (references by
    // path as in scene files). False with a message, leaving the field as it was, on bad text.
    static bool ApplyFieldText(World& world, Object& target, const FieldInfo& field, const std::string& text,
                               std::string& error);
    static bool ApplyFieldJson(World& world, Object& target, const FieldInfo& field, const nlohmann::json& value,
                               std::string& error);

private:
    void DrawProfile();
    void DrawTree(GameObject& go);
    void DrawObject(GameObject& go);
    void DrawFields(Object& target, const ClassInfo& cls);

    World& world_;
    bool initialised_ = false;
    bool visible_ = false;
    Ref<GameObject> selected_;
    std::string filter_;
    std::string editField_;   // "<object handle>/<field>" being edited as text
    std::string editText_;
    std::string lastError_;
};

}  // namespace rescate

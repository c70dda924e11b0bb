#pragma once
// A call bound in data: a message sent to a target object, with an optional argument.
//   {"target": "Menu", "method": "LoadsceneCharacters", "arg": 2}
//   {"target": "Shop/Panel", "method": "Show", "arg": {"object": "Shop/Item3"}}
// "target" may be left out: the message then goes to the object holding the widget.
// "arg" may be an integer, a number, a bool, a text or {"object": reference}.
#include <string>
#include <vector>

#include "platform/core/Reflect.h"

namespace rescate::ui {

struct UiAction {
    enum class ArgKind : uint8_t { None, Int, Float, Bool, String, Object };
    Ref<GameObject> target;
    bool hasTarget = false;
    Name method;
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Ref<GameObject> object;

    Arg arg() const;
    // Sends the message; `fallback` is the argument when the action has none (a slider's value).
    // Logs a warning when the target is gone or nothing on it answers.
    void Invoke(GameObject& owner, const Arg& fallback = {}) const;
};

// Runs each action in order; an action may destroy the widget, so the list is copied first.
void InvokeAll(const std::vector<UiAction>& actions, GameObject& owner, const Arg& fallback = {});

}  // namespace rescate::ui

namespace rescate {

template <>
struct FieldTraits<ui::UiAction> {
    static constexpr const char* kName = "action";
    static void Load(ui::UiAction& out, const Json& v, LoadContext& ctx);
    static void Save(const ui::UiAction& a, Json& out);
    static void Copy(ui::UiAction& dst, const ui::UiAction& src, CloneContext& ctx);
};

// Lists of actions: the references inside each one follow a clone, like reference fields do.
template <>
struct FieldTraits<std::vector<ui::UiAction>> {
    static constexpr const char* kName = "array";
    static void Load(std::vector<ui::UiAction>& out, const Json& v, LoadContext& ctx);
    static void Save(const std::vector<ui::UiAction>& v, Json& out);
    static void Copy(std::vector<ui::UiAction>& dst, const std::vector<ui::UiAction>& src, CloneContext& ctx);
};

}  // namespace rescate

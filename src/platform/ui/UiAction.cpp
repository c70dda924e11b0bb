/*
 * Sends the messages that widgets have bound in data, and loads, saves and clones those bindings.
 * Load records which kind of argument was given and whether a target was named. Invoke relies on
 * both to choose between the action's own argument and the caller's value, and between a named
 * object and the owner. InvokeAll runs a list while allowing for actions that destroy the widget.
 */
#include "platform/ui/UiAction.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace rescate::ui {

Arg UiAction::arg() const {
    switch (kind) {
        case ArgKind::Int: return Arg(i);
        case ArgKind::Float: return Arg(f);
        case ArgKind::Bool: return Arg(b);
        case ArgKind::String: return Arg(std::string_view(s));
        case ArgKind::Object: return Arg(object);
        case ArgKind::None: break;
    }
    return {};
}

void UiAction::Invoke(GameObject& owner, const Arg& fallback) const {
    if (method.empty()) return;
    // hasTarget tells a target that was left out, which means the owner, from one that was named
    // but is gone, which is reported instead of falling back to the owner.
    GameObject* to = hasTarget ? target.get() : &owner;
    if (!to) {
        Log::Warn("UI action '" + method.str() + "' on " + owner.transform().Path() + ": its target is gone");
        return;
    }
    // An argument in the data wins: with "arg": 2, a slider's value of 0.5 is dropped.
    Arg a = kind == ArgKind::None ? fallback : arg();
    if (!to->SendMessage(method, a))
        Log::Warn("UI action '" + method.str() + "' on " + owner.transform().Path() + ": nothing on " +
                  to->transform().Path() + " answers it");
}

void InvokeAll(const std::vector<UiAction>& actions, GameObject& owner, const Arg& fallback) {
    if (actions.empty()) return;
    if (actions.size() == 1) {
        // Even a single action is copied, as the call may free the vector it lives in; a local
        // object spares allocating a second vector.
        UiAction one = actions[0];
        one.Invoke(owner, fallback);
        return;
    }
    std::vector<UiAction> copy = actions;
    Ref<GameObject> self(&owner);
    for (const UiAction& a : copy) {
        GameObject* o = self.get();
        // Once the owner is destroyed the remaining actions are dropped, even those aimed at other
        // objects.
        if (!o) break;
        a.Invoke(*o, fallback);
    }
}

}  // namespace rescate::ui

namespace rescate {

void FieldTraits<ui::UiAction>::Load(ui::UiAction& out, const Json& v, LoadContext& ctx) {
    using K = ui::UiAction::ArgKind;
    const char* shape = "an action {\"target\": object, \"method\": name, \"arg\": optional}";
    // contains must come before v["method"]: reading a missing key of a const json is undefined.
    if (!v.is_object() || !v.contains("method") || !v["method"].is_string() || v["method"].get<std::string>().empty())
        ctx.Fail(shape);
    ui::UiAction a;
    a.method = Name(v["method"].get<std::string>());
    if (v.contains("target") && !v["target"].is_null()) {
        a.hasTarget = true;
        a.target = static_cast<GameObject*>(ctx.ResolveObject(v["target"], nullptr));
    }
    if (v.contains("arg")) {
        const Json& x = v["arg"];
        if (x.is_boolean()) {
            a.kind = K::Bool;
            a.b = x.get<bool>();
        } else if (x.is_number_integer()) {
            // Tested before is_number, which is also true for integers: 2 becomes Int with f set
            // to 2 as well, while 2.5 becomes Float.
            a.kind = K::Int;
            a.i = x.get<int>();
            a.f = static_cast<float>(a.i);
        } else if (x.is_number()) {
            a.kind = K::Float;
            a.f = x.get<float>();
        } else if (x.is_string()) {
            a.kind = K::String;
            a.s = x.get<std::string>();
        } else if (x.is_object() && x.contains("object")) {
            a.kind = K::Object;
            a.object = static_cast<GameObject*>(ctx.ResolveObject(x["object"], nullptr));
        } else if (!x.is_null()) {
            ctx.Fail("an action argument: integer, number, bool, text or {\"object\": reference}");
        }
    }
    out = std::move(a);
}

void FieldTraits<ui::UiAction>::Save(const ui::UiAction& a, Json& out) {
    using K = ui::UiAction::ArgKind;
    Json j = Json::object();
    // Written only when a target was named, so a binding without one still means the owner after
    // loading.
    if (a.hasTarget) detail::WriteObjectRef(a.target.get(), j["target"]);
    j["method"] = a.method.str();
    switch (a.kind) {
        case K::Int: j["arg"] = a.i; break;
        case K::Float: j["arg"] = a.f; break;
        case K::Bool: j["arg"] = a.b; break;
        case K::String: j["arg"] = a.s; break;
        case K::Object: {
            Json ref;
            detail::WriteObjectRef(a.object.get(), ref);
            j["arg"] = Json{{"object", std::move(ref)}};
            break;
        }
        case K::None: break;
    }
    out = std::move(j);
}

void FieldTraits<ui::UiAction>::Copy(ui::UiAction& dst, const ui::UiAction& src, CloneContext& ctx) {
    dst = src;
    // The plain assignment still refers to the source's objects, so both references go through
    // Map. hasTarget is kept, so a target already gone stays a warning rather than turning into
    // the owner.
    dst.target = src.target.get() ? static_cast<GameObject*>(ctx.Map(src.target.get())) : nullptr;
    dst.object = src.object.get() ? static_cast<GameObject*>(ctx.Map(src.object.get())) : nullptr;
}


void FieldTraits<std::vector<ui::UiAction>>::Load(std::vector<ui::UiAction>& out, const Json& v, LoadContext& ctx) {
    if (!v.is_array()) ctx.Fail("an array of actions, got " + detail::JsonKind(v));
    std::vector<ui::UiAction> tmp(v.size());
    std::string base = ctx.field;
    for (size_t i = 0; i < v.size(); ++i) {
        // While an element loads, the context's field carries its index: "onClick" becomes
        // "onClick[1]" for the second action. The base name is put back afterwards.
        ctx.field = base + "[" + std::to_string(i) + "]";
        FieldTraits<ui::UiAction>::Load(tmp[i], v[i], ctx);
    }
    ctx.field = base;
    out = std::move(tmp);
}

void FieldTraits<std::vector<ui::UiAction>>::Save(const std::vector<ui::UiAction>& v, Json& out) {
    out = Json::array();
    for (const auto& e : v) {
        Json j;
        FieldTraits<ui::UiAction>::Save(e, j);
        out.push_back(std::move(j));
    }
}

void FieldTraits<std::vector<ui::UiAction>>::Copy(std::vector<ui::UiAction>& dst, const std::vector<ui::UiAction>& src,
                                                  CloneContext& ctx) {
    dst.resize(src.size());
    // Element by element, because a plain vector assignment would skip the remapping of
    // references.
    for (size_t i = 0; i < src.size(); ++i) FieldTraits<ui::UiAction>::Copy(dst[i], src[i], ctx);
}

}  // namespace rescate

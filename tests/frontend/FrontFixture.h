#pragma once
// A world with an in-memory store, a 1280x720 screen and scenes written on the fly into a
// throw-away asset folder, loaded by name through its build list.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/store/Store.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/TempAssets.h"

namespace rescate::test {

class FrontWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Log::ClearCapture();
        ASSERT_TRUE(store.Open(":memory:"));
        world.SetStore(&store);
        Input::Of(world).devices().screenSize = {1280, 720};
    }

    void BuildList(const std::vector<std::string>& scenes) {
        files.Write("build.json", nlohmann::json{{"scenes", scenes}}.dump());
    }
    void Scene(const std::string& name, const nlohmann::json& objects) {
        files.Write("scenes/" + name + ".json", nlohmann::json{{"objects", objects}}.dump());
    }
    void Open(const std::string& name) {
        ASSERT_TRUE(world.scenes().LoadSceneNow(name)) << world.scenes().lastError();
        Input::Of(world).SetScript(&script);
        Step();
    }
    void Step(int frames = 1) { world.RunFrames(frames); }
    // From the next frame on, the button or axis holds `value`.
    void Button(const char* name, bool held) {
        script.Add({world.time().frameCount, {}, {{Name(name), held}}, {}, {}});
        Input::Of(world).SetScript(&script);
    }
    void Axis(const char* name, float value) { script.Add({world.time().frameCount, {{Name(name), value}}, {}, {}, {}}); }
    void Press(const char* name) {
        Button(name, true);
        Step();
        Button(name, false);
        Step();
    }
    // A mouse click at the centre of a UI element, as the player would do it.
    void ClickOn(const std::string& path) {
        auto* rt = Get<ui::RectTransform>(path);
        ASSERT_NE(rt, nullptr);
        Vec2 c = rt->screenRect().center();
        auto& d = Input::Of(world).devices();
        d.mousePosition = c;
        d.keys[static_cast<size_t>(Key::Mouse0)] = true;
        Step();
        d.keys[static_cast<size_t>(Key::Mouse0)] = false;
        Step();
    }

    template <class T>
    T* Get(const std::string& path) {
        GameObject* go = world.Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->GetComponent<T>() : nullptr;
    }
    int Saved(const char* k) const { return store.GetInt(k); }
    const std::string& Active() { return world.scenes().activeSceneName(); }

    TempAssets files;
    Store store;
    World world{{files.root(), 1}};
    ScriptedInput script;
};

// A UI button object for scene JSON.
inline nlohmann::json ButtonJson(const std::string& name, bool interactable = true,
                                 const nlohmann::json& onClick = nlohmann::json::array()) {
    return {{"name", name},
            {"behaviours",
             {{{"type", "RectTransform"}, {"sizeDelta", {200, 60}}},
              {{"type", "Image"}},
              {{"type", "Button"}, {"interactable", interactable}, {"onClick", onClick}}}}};
}

}  // namespace rescate::test

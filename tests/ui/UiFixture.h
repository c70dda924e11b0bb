#pragma once
// A headless world with a 1280x720 screen, UI trees built from JSON like a scene file, and
// pointer events injected through the input model's device state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "platform/core/Log.h"
#include "platform/core/ObjectLoader.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/core/WorldStaging.h"

namespace rescate::test {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::ClearCapture();
        Screen(1280, 720);
    }

    void Screen(float w, float h) { Input::Of(world).devices().screenSize = {w, h}; }

    // Builds the objects of `objects` (a JSON array written like a scene's "objects").
    GameObject* Load(const std::string& objects) {
        ObjectLoader loader(world, "test.json", false);
        Json doc = Json::parse(objects);
        for (const Json& node : doc) loader.Build(node, nullptr);
        loader.ResolveFields();
        WorldStaging::CommitMany(world, loader.roots());
        return loader.roots().empty() ? nullptr : loader.roots().front();
    }

    void Frame() { world.Step(1.0f / 60); }

    void Mouse(Vec2 pos, bool held) {
        auto& d = Input::Of(world).devices();
        d.mousePosition = pos;
        d.keys[static_cast<size_t>(Key::Mouse0)] = held;
        Frame();
    }
    void Click(Vec2 pos) {
        Mouse(pos, true);
        Mouse(pos, false);
    }
    // Phases: 0 began, 1 moved, 3 ended.
    void Touch(int id, Vec2 pos, int phase) {
        auto& t = Input::Of(world).devices().touches;
        t.clear();
        t.push_back({id, pos, phase});
        Frame();
        if (phase >= 3) t.clear();
    }

    template <class T>
    T* Get(const char* path) {
        GameObject* go = world.Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->GetComponent<T>() : nullptr;
    }

    ui::UiRect ScreenRect(const char* path) { return Get<ui::RectTransform>(path)->screenRect(); }

    World world;
};

}  // namespace rescate::test

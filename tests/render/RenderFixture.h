/*
 * Opens a Display on a World before each test, lets the test fill that world, then steps it, draws
 * it and reads the picture back into one shared buffer. AddCamera and AddBox place the objects,
 * Frame refreshes pixels, width and height, and At, AtScreen and Near compare the result with what
 * a test expects. Frame has to run before a pixel is read, since the buffer is empty and both
 * sizes are zero until then. Each call replaces the last picture, so a test comparing two frames
 * keeps its own copy of what it needs.
 */
#pragma once
// A hidden window over a fresh world, and helpers to place cameras and boxes and read pixels.
// Skips the test when no display can be opened.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/MeshRenderer.h"

namespace rescate::test {

struct Rgb {
    int r, g, b;
};

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kW = 320, kH = 240;

    void SetUp() override {
        DisplayOptions o;
        o.width = kW;
        o.height = kH;
        o.hidden = true;
        std::string error;
        display = Display::Open(world, o, error);
        if (!display) GTEST_SKIP() << "no display: " << error;
    }

    Camera& AddCamera(const std::string& name, const Vec3& pos, const Vec3& euler, const Color& background) {
        GameObject* go = world.CreateObject(name);
        go->transform().SetPosition(pos);
        go->transform().SetEulerAngles(euler);
        auto* cam = go->AddComponent<Camera>();
        cam->backgroundColor = background;
        return *cam;
    }

    MeshRenderer& AddBox(const std::string& name, const Vec3& pos, const Material& material, int layer = 0,
                         const std::string& mesh = "box") {
        GameObject* go = world.CreateObject(name);
        go->transform().SetPosition(pos);
        go->SetLayer(layer);
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->materials = {material};
        return *r;
    }

    static Material Unlit(const Color& c) {
        Material m(ShaderKind::Unlit);
        m.SetColor(c);
        return m;
    }

    // Steps one frame and draws it.
    void Frame() {
        display->PumpEvents();
        world.Step(1.0f / 60.0f);
        display->RenderFrame();
        // A failure here leaves only this function; the test that called it runs on.
        ASSERT_TRUE(display->ReadPixels(pixels, width, height));
    }

    // Pixel at x, y with y from the bottom, as screen points are.
    Rgb At(int x, int y) const {
        // Four bytes a pixel, the fourth left out: x 2, y 1 at width 320 starts at byte (320 + 2)
        // * 4 = 1288. Nothing checks the range, so x and y must lie inside the frame.
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Rgb AtScreen(const Vec3& screen) const {
        return At(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    // Declared before display, so the display opened on this world is destroyed first.
    World world;
    std::unique_ptr<Display> display;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

// The tolerance is per channel and inclusive: a grey of 125 still passes for 128, 124 does not.
inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

}  // namespace rescate::test

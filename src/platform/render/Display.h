#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context. Each frame the app calls
// PumpEvents (window events, handed to every registered hook), then world.Step, then
// RenderFrame (every camera, then the UI, then the inspector, then the swap).
// Frames are drawn into an off-screen buffer first, so screenshots read back exactly what
// was drawn, hidden window or not.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rescate {

class World;
class SceneRenderer;
class UiPainter;
class Inspector;

struct DisplayOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;
    int frameCap = 0;  // frames per second at most; 0: no cap beyond vsync
    std::string title = "Rescate";
};

class Display {
public:
    // Null, with a message in `error`, when no window or GL 3.3 context can be made.
    static std::unique_ptr<Display> Open(World& world, const DisplayOptions& options, std::string& error);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Polls every pending window event and hands it to the hooks (in the order they were
    // added). False once the window was asked to close.
    bool PumpEvents();
    void AddEventHook(std::function<void(const SDL_Event&)> hook);
    void RenderFrame();
    // Writes the last drawn frame as a PNG.
    bool SaveScreenshot(const std::string& pngPath, std::string& error);
    // The last drawn frame as RGBA rows, bottom row first (tests read pixels from it).
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    // Draw calls of the last frame (every camera, shadow maps included); off-screen meshes make none.
    int drawCalls() const;
    // Meshes and camera-facing pieces drawn in the last frame; meshes sharing a mesh and a look
    // share a draw call.
    int meshesDrawn() const;
    // Triangles sent to GL in the last frame, shadow maps included.
    int trianglesDrawn() const;
    // How far (pixels) a round mesh's outline may stray from its shape before a finer version
    // is drawn; 0 always draws the finest.
    void SetRoundingPixels(float pixels);
    // The main directional light's shadow map (on by default).
    void SetShadows(bool on);
    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Window* window() const { return window_; }
    Inspector& inspector() { return *inspector_; }
    bool closeRequested() const { return closeRequested_; }

private:
    Display(World& world, const DisplayOptions& options);
    bool Init(std::string& error);
    bool EnsureTarget();
    void Resized(int w, int h);

    World& world_;
    DisplayOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    int width_ = 0, height_ = 0;
    unsigned fbo_ = 0, colorRb_ = 0, depthRb_ = 0;  // hidden windows draw here
    int targetW_ = 0, targetH_ = 0;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiPainter> ui_;
    std::unique_ptr<Inspector> inspector_;
    std::vector<std::function<void(const SDL_Event&)>> hooks_;
    bool closeRequested_ = false;
    bool drewFrame_ = false;
    uint64_t lastFrameTicks_ = 0;
};

}  // namespace rescate

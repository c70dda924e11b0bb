/*
 * Opens an SDL window with an OpenGL context and runs the scene renderer, the UI painter and the
 * inspector over it. Init builds these in dependency order once the context is current, and the
 * destructor takes them down in reverse. The drawable size in pixels is kept by the event pump and
 * shared by drawing, the off-screen target and the input devices. A hidden window is drawn into a
 * frame buffer object and a shown one into its own back buffer, and pixel reading follows the same
 * split. Reading pixels needs a frame drawn first.
 */
#include "platform/render/Display.h"

#include <algorithm>

#include <stb_image_write.h>

#include <epoxy/gl.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Inspector.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiPainter.h"

namespace rescate {

Display::Display(World& world, const DisplayOptions& options) : world_(world), options_(options) {}

std::unique_ptr<Display> Display::Open(World& world, const DisplayOptions& options, std::string& error) {
    // The constructor is private, so std::make_unique could not reach it. When Init fails,
    // dropping this pointer runs the destructor, which releases whatever Init had made by then.
    std::unique_ptr<Display> d(new Display(world, options));
    if (!d->Init(error)) return nullptr;
    return d;
}

bool Display::Init(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // SDL reads these attributes while it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options_.hidden) flags |= SDL_WINDOW_HIDDEN;
    // A zero or negative size in the options becomes 1.
    int w = std::max(1, options_.width), h = std::max(1, options_.height);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        // The destructor quits the subsystems only when a window or context exists, so this path
        // has to undo the initialisation itself. The later failures leave it to the destructor.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // epoxy gives the version as ten times the major number plus the minor: 3.3 is 33, and a 3.1
    // driver gives 31 and is refused. It asks the current context, so this must follow
    // SDL_GL_MakeCurrent.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version());
        return false;
    }
    // Hidden windows (screenshots, tests) never wait for a vertical blank.
    SDL_GL_SetSwapInterval(options_.vsync && !options_.hidden ? 1 : 0);
    // On a high-DPI screen the drawable has more pixels than the window has units, and GL works in
    // pixels. The requested size stands in when SDL reports zero.
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    Resized(dw > 0 ? dw : w, dh > 0 ? dh : h);
    // The scene comes before the UI painter, which is handed the scene's textures.
    scene_ = std::make_unique<SceneRenderer>(world_);
    if (!scene_->Init(error)) return false;
    ui_ = std::make_unique<UiPainter>(world_, scene_->textures());
    if (!ui_->Init(error)) return false;
    inspector_ = std::make_unique<Inspector>(world_);
    inspector_->Init(window_, context_);
    // Making the target now lets a failure be reported by Open rather than turn up at the first
    // frame.
    if (options_.hidden && !EnsureTarget()) {
        error = "cannot make the frame buffer";
        return false;
    }
    return true;
}

Display::~Display() {
    // GL objects can only be deleted while their context is current, so the parts go first, then
    // the buffers, then the context and last the window. The UI painter goes before the scene
    // whose textures it was given.
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        inspector_.reset();
        ui_.reset();
        scene_.reset();
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
        if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Both sides stay at least 1, so a window shrunk to nothing still gives valid buffer sizes and no
// division by zero in an aspect ratio. Input gets the same pixel size.
void Display::Resized(int w, int h) {
    width_ = std::max(1, w);
    height_ = std::max(1, h);
    Input::Of(world_).devices().screenSize = {static_cast<float>(width_), static_cast<float>(height_)};
}

// Makes the off-screen target on first use and gives it new storage whenever the drawable size has
// changed. The GL names are kept, so fbo_ stays the same from then on.
bool Display::EnsureTarget() {
    if (fbo_ && targetW_ == width_ && targetH_ == height_) return true;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colorRb_);
        glGenRenderbuffers(1, &depthRb_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetW_ = width_;
    targetH_ = height_;
    // New storage has undefined contents, so ReadPixels must refuse until RenderFrame has drawn
    // into it.
    drewFrame_ = false;
    return ok;
}

int Display::drawCalls() const { return scene_ ? scene_->drawCalls() : 0; }
int Display::meshesDrawn() const { return scene_ ? scene_->meshesDrawn() : 0; }
int Display::trianglesDrawn() const { return scene_ ? scene_->trianglesDrawn() : 0; }
void Display::SetRoundingPixels(float pixels) {
    if (scene_) scene_->roundingPixels = std::max(pixels, 0.0f);
}
void Display::SetShadows(bool on) {
    if (scene_) scene_->shadows = on;
}

void Display::AddEventHook(std::function<void(const SDL_Event&)> hook) { hooks_.push_back(std::move(hook)); }

bool Display::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Nothing resets closeRequested_, so after one request each later call returns false too.
        // The event itself still goes on to the inspector and the hooks.
        if (e.type == SDL_QUIT) closeRequested_ = true;
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                // The event carries the size in window units, so the pixel size is asked for
                // instead. SDL may send both events for one change; the second call then just
                // stores the same values.
                int dw = 0, dh = 0;
                SDL_GL_GetDrawableSize(window_, &dw, &dh);
                Resized(dw, dh);
            }
        }
        // The inspector takes the events it wants (its toggle key, and the mouse and keyboard
        // while it is used); the game's hooks get the rest.
        if (inspector_ && inspector_->HandleEvent(e)) continue;
        for (auto& h : hooks_) h(e);
    }
    return !closeRequested_;
}

void Display::RenderFrame() {
    SDL_GL_MakeCurrent(window_, context_);
    // A shown window is drawn straight into; a hidden one into a frame buffer of our own, which
    // keeps its pixels for screenshots and tests (a hidden window's own may keep none).
    if (options_.hidden) EnsureTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, options_.hidden ? fbo_ : 0);
    scene_->Render(width_, height_);
    ui_->Paint(width_, height_);
    inspector_->Draw(width_, height_);
    if (options_.hidden) {
        // The finished colour is also copied, pixel for pixel, to the window's own buffer, which
        // the swap then presents.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    drewFrame_ = true;
    SDL_GL_SwapWindow(window_);
    // With a cap of 50 and a counter of 1,000,000 ticks a second, a frame should last 20,000
    // ticks. If 12,500 have passed, 7,500 remain, which gives 7 ms as the division rounds down.
    // The first frame has no earlier stamp and never waits.
    if (options_.frameCap > 0) {
        uint64_t freq = SDL_GetPerformanceFrequency();
        uint64_t minTicks = freq / static_cast<uint64_t>(options_.frameCap);
        uint64_t now = SDL_GetPerformanceCounter();
        if (lastFrameTicks_ && now - lastFrameTicks_ < minTicks) {
            uint64_t waitMs = (minTicks - (now - lastFrameTicks_)) * 1000 / freq;
            if (waitMs > 0) SDL_Delay(static_cast<Uint32>(waitMs));
        }
        // Stamped after the wait, so the next interval is measured from the end of this one.
        lastFrameTicks_ = SDL_GetPerformanceCounter();
    }
}

bool Display::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!drewFrame_) return false;
    SDL_GL_MakeCurrent(window_, context_);
    // After a resize the target keeps its old size until the next frame, so a hidden window's last
    // picture must be read at the target's size.
    width = options_.hidden ? targetW_ : width_;
    height = options_.hidden ? targetH_ : height_;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, options_.hidden ? fbo_ : 0);
    // A shown window's last frame is on its front buffer once swapped.
    if (!options_.hidden) glReadBuffer(GL_FRONT);
    // Rows are packed without padding, to match the buffer of width x height x 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (!options_.hidden) glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

bool Display::SaveScreenshot(const std::string& pngPath, std::string& error) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!ReadPixels(px, w, h)) {
        error = "no frame has been drawn yet";
        return false;
    }
    // PNG rows go top first; the frame buffer's bottom row comes first.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> flipped(px.size());
    // With three rows, output row 0 is copied from row 2, row 1 from itself and row 2 from row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(px.data() + static_cast<size_t>(h - 1 - y) * row, row, flipped.data() + static_cast<size_t>(y) * row);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;  // a screenshot is opaque
    if (!stbi_write_png(pngPath.c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
        error = "cannot write " + pngPath;
        return false;
    }
    return true;
}

}  // namespace rescate

#pragma once
// Draws the UI's draw list over the 3D scene: pixels, origin bottom-left, alpha blended.
#include <memory>
#include <string>

#include <epoxy/gl.h>

namespace rescate {

class TextureCache;
class World;

class UiPainter {
public:
    UiPainter(World& world, TextureCache& textures);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    bool Init(std::string& error);
    void Paint(int width, int height);

private:
    World& world_;
    TextureCache& textures_;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, atlas_ = 0;
    GLint screenLoc_ = -1;
    uint64_t atlasVersion_ = ~0ull;
    size_t vboSize_ = 0, iboSize_ = 0;
};

}  // namespace rescate

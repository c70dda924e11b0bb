#pragma once
// Draws the world's cameras with OpenGL 3.3 into the bound framebuffer: opaque meshes first,
// then blended meshes and camera-facing geometry from far to near. Needs a current context.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

#include "platform/core/Math.h"
#include "platform/render/DynamicGeometry.h"

namespace rescate {

class Camera;
class Material;
class Mesh;
class Renderer;
class TextureCache;
class World;

class SceneRenderer {
public:
    explicit SceneRenderer(World& world);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init(std::string& error);
    void Render(int width, int height);
    TextureCache& textures() { return *textures_; }

    // Draw calls of the last frame (all cameras), for benchmarks and the inspector.
    int drawCalls() const { return drawCalls_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
    };
    struct DrawItem {
        const Material* material;
        const GpuMesh* mesh;  // null: the frame's dynamic buffer
        const Mat4* model;    // null: identity
        GLuint texture;       // 0: the material's own
        uint32_t firstIndex, indexCount;
        float distance;
        uint32_t sequence;  // keeps equal distances in submission order
    };
    const GpuMesh& Upload(const Mesh& mesh);
    void DrawCamera(Camera& cam, int width, int height);
    void SetLights(const Vec3& viewPos);
    void Draw(const DrawItem& item);
    GLuint FontTexture();

    World& world_;
    std::unique_ptr<TextureCache> textures_;
    GLuint program_ = 0;
    struct {
        GLint model, viewProj, normalMat, mode, color, masked, damage, frozen, burning, emission, tile, angle, time,
            ambient, viewPos, tex, maskTex, lightCount, lightPos, lightColor;
    } loc_{};
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    GLuint dynVao_ = 0, dynVbo_ = 0, dynIbo_ = 0;
    size_t dynVboSize_ = 0, dynIboSize_ = 0;
    GLuint fontTex_ = 0;
    DynamicGeometry dyn_;
    std::vector<Camera*> order_;
    std::vector<DrawItem> opaque_;
    std::vector<DrawItem> blended_;
    std::vector<Mat4> identity_{Mat4(1)};
    int drawCalls_ = 0;
};

}  // namespace rescate

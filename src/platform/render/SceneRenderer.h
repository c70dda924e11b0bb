#pragma once
// Draws the world's cameras with OpenGL 3.3 into the bound framebuffer: a shadow map from the
// main directional light, opaque meshes in instanced batches of one mesh and one look, then
// blended meshes and camera-facing geometry from far to near. Needs a current context.
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

    // Draw calls of the last frame (all cameras, shadow passes included), for benchmarks and
    // the inspector.
    int drawCalls() const { return drawCalls_; }
    // Meshes and camera-facing pieces drawn into the cameras' views in the last frame.
    int meshesDrawn() const { return meshesDrawn_; }
    // Meshes drawn see-through in the last frame because they hid a camera's subject.
    int fadedLastFrame() const { return faded_; }
    int trianglesDrawn() const { return triangles_; }

    // The main directional light casts a shadow map; off, only blob shadows darken the ground.
    bool shadows = true;
    // Opacity of a mesh that hides a camera's subject [0..1].
    float fadedOpacity = 0.22f;
    // A round mesh is drawn with the fewest triangles whose outline strays at most this far
    // (in pixels, or shadow-map texels) from the true shape.
    float roundingPixels = 0.5f;

    static constexpr int kShadowMapSize = 1024;  // texels a side
    static constexpr float kShadowStep = 2;      // metres the shadow map's square moves by
    static constexpr int kStillFrames = 30;      // frames a caster keeps still to join the kept map

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
    };
    // What one instance of a batch carries to the shader.
    struct Instance {
        Mat4 model;
        Vec4 color;
        Vec4 fx;        // damage flash, frozen, burning [0..1]; floor grid size (metres, 0: none)
        Vec4 emission;  // rgb
        glm::mat3 normal;  // inverse transpose of the model's rotation and scale
    };
    struct DrawItem {
        const Material* material;
        const GpuMesh* mesh;  // null: the frame's dynamic buffer
        const Mat4* model;    // null: identity
        GLuint texture;       // main texture
        GLuint maskTexture;
        Vec4 masked;          // masked colour, alpha its strength
        uint32_t firstIndex, indexCount;
        float distance;
        uint32_t sequence;  // keeps equal distances in submission order
        uint32_t instance;  // index into instances_
        int variant;        // of the scene program, without the shadow switch
        bool faded;  // an opaque mesh drawn see-through
    };
    struct Batch {
        uint32_t first, count;  // range of opaque_
        float distance;         // of its nearest item
    };
    const GpuMesh& Upload(const Mesh& mesh);
    void DrawCamera(Camera& cam, int width, int height);
    // Fits the shadow map around what the camera sees and draws the casters into it; false
    // when there is no directional light or shadows are off.
    bool DrawShadowMap(Camera& cam);
    // Draws casters into the bound shadow map with the shadow program in use.
    void DrawCasters(std::vector<DrawItem>& casters);
    // The lights this camera's view can show, directional ones first.
    void SetLights(const Vec4 planes[6]);
    void Collect(Camera& cam, const Vec3& eye, const ViewInfo& view, const Vec4 planes[6]);
    bool HidesSubject(const Camera& cam, const Renderer& r, const Mat4& model, const Mesh& mesh, const Vec3& eye) const;
    Instance MakeInstance(const DrawItem& item) const;
    void UploadInstances();
    void BindInstances(const GpuMesh& mesh, uint32_t first);
    void DrawInstanced(const DrawItem& item, uint32_t count);
    void DrawDynamic(const DrawItem& item);
    // Draws an opaque batch's first member, clipped away, with each other light count the
    // scene can show, the first time the batch's look meets this scene's lights.
    void WarmLightCounts(const DrawItem& item, GLint x, GLint y, GLsizei w, GLsizei h);
    bool SetItemUniforms(const DrawItem& item);
    GLuint FontTexture();

    // One compiled variant of the scene program and its uniforms; camera-wide uniforms are sent
    // when a camera first uses it.
    struct Program {
        GLuint id = 0;
        bool failed = false;
        GLint viewProj, tile, angle, time, ambient, masked, lightPos, lightColor, lightDir, shadowMatrix, shadowOffset;
        uint32_t stamp = 0;
    };
    // Untextured: a plain colour, with no look-up of the white texture at every pixel. Mesh: no
    // vertex colours, so the colour is the instance's, not interpolated across each triangle.
    static constexpr int kShadowVariant = 8, kTilesVariant = 16, kMaskedVariant = 32, kUntexturedVariant = 64,
                         kMeshVariant = 128;
    // The program of a variant for this camera's light counts, in use, with this camera's
    // uniforms; null if it cannot be built.
    Program* Use(int variant);

    World& world_;
    std::unique_ptr<TextureCache> textures_;
    std::unordered_map<uint32_t, Program> programs_;  // by variant and light counts
    Program* current_ = nullptr;
    GLuint shadowProgram_ = 0;
    uint32_t cameraStamp_ = 0;
    std::string buildError_;
    bool shadowed_ = false;  // the camera being drawn has a shadow map
    Mat4 viewProj_{1};
    float pixelsPerMetre_ = 1;  // of the camera being drawn, one metre from it
    int lightCount_ = 0;
    int dirLights_ = 0;  // of lightCount_, the directional ones (first)
    int localLightsInScene_ = 0;  // point and spot lights on, seen or not (at most 8 - dirLights_)
    std::unordered_set<uint32_t> warmed_;  // program keys already drawn at every light count
    Vec4 lightPos_[8], lightColor_[8], lightDir_[8];
    GLint shadowViewProjLoc_ = -1;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    GLuint dynVao_ = 0, dynVbo_ = 0, dynIbo_ = 0;
    size_t dynVboSize_ = 0, dynIboSize_ = 0;
    GLuint instVbo_ = 0;
    size_t instVboSize_ = 0;
    // [0] this frame's map when something moves, [1] the still casters' map.
    GLuint shadowFbo_[2] = {0, 0}, shadowTex_[2] = {0, 0};
    GLuint shadowSampled_ = 0;  // the map the camera being drawn reads
    bool copyImage_ = false;    // the driver copies textures directly
    bool stillValid_ = false;
    uint64_t stillKey_ = 0;     // the square and the still casters the still map holds
    // How long each caster has kept still.
    struct CasterTrack {
        Mat4 model{0};
        int seen = -2;  // frame
        int stillFrames = 0;
    };
    std::unordered_map<const Renderer*, CasterTrack> casterTracks_;
    std::vector<DrawItem> movers_;
    GLint targetFbo_ = 0;
    Mat4 shadowMatrix_{1};
    float shadowTexel_ = 0;  // metres per shadow texel
    GLuint fontTex_ = 0;
    DynamicGeometry dyn_;
    std::vector<Camera*> order_;
    std::vector<DrawItem> opaque_;
    std::vector<DrawItem> blended_;
    std::vector<DrawItem> casters_;
    std::vector<Batch> batches_;
    std::vector<Instance> instances_;
    int drawCalls_ = 0;
    int meshesDrawn_ = 0;
    int faded_ = 0;
    int triangles_ = 0;
};

}  // namespace rescate

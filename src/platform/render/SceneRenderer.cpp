/*
 * Draws the world's enabled cameras through OpenGL, lowest depth first, into whichever framebuffer
 * is bound when the frame starts. Each camera goes through the same path: a depth map for the
 * first directional light, the choice of lights, culling of renderers into an opaque and a blended
 * list, one upload of instance data, then opaque batches near to far and blended items far to
 * near. Shader programs are built on demand per variant and light count, and take the camera's
 * values by comparing a stamp, so that state has to be set before the camera's first draw. The
 * item lists, instance buffer and camera-facing geometry are scratch storage refilled per camera;
 * the shadow pass uses the same instance storage and therefore finishes before the colour pass
 * fills it. Init has to succeed before Render, with the GL context current.
 */
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "platform/core/AssetDatabase.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GlShaders.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextFont.h"
#include "platform/render/TextureCache.h"

namespace rescate {

namespace {

// How an item's colour meets what is already in the target. Opaque mesh items are batched and
// write depth; items in the blended list are drawn one by one without depth writes.
enum class Blend { Opaque, Alpha, Add };

// Kinds without a case here fall to Alpha, so a newly added kind is sorted by distance and writes
// no depth until it is listed.
Blend BlendOf(ShaderKind k) {
    switch (k) {
        case ShaderKind::Standard:
        case ShaderKind::Unlit: return Blend::Opaque;
        case ShaderKind::Additive:
        case ShaderKind::Beam: return Blend::Add;
        default: return Blend::Alpha;
    }
}

// An opaque material whose colour fades (a decal or debris timing out) blends while it fades.
Blend EffectiveBlend(const Material& m) {
    // The material's own colour decides, not its tint or base colour: a Standard material at alpha
    // 0.5 becomes Alpha, while 0.9995 still counts as opaque. Additive kinds keep Add at any
    // alpha.
    Blend b = BlendOf(m.shader());
    return b == Blend::Opaque && m.color().a < 0.999f ? Blend::Alpha : b;
}

// The result fills the low three bits of an item's variant and becomes MODE in the fragment
// shader, so it has to stay below 8. Standard and Transparent share mode 0, the lit one, and
// differ in blending alone.
int ModeOf(ShaderKind k) {
    switch (k) {
        case ShaderKind::Standard:
        case ShaderKind::Transparent: return 0;
        case ShaderKind::Unlit: return 1;
        case ShaderKind::Additive:
        case ShaderKind::Particle: return 2;
        case ShaderKind::Beam: return 3;
        case ShaderKind::Area: return 4;
        case ShaderKind::Shadow: return 5;
    }
    return 0;
}

// The six planes of a view-projection's frustum, normals pointing inward (not normalised).
void FrustumPlanes(const Mat4& vp, Vec4 out[6]) {
    // glm stores columns, so after the transpose t[i] is row i of the matrix. A point is inside
    // when -w <= x <= w in clip space, and x + w >= 0 is row 3 plus row 0; the other planes follow
    // the same way.
    Mat4 t = glm::transpose(vp);
    out[0] = t[3] + t[0];
    out[1] = t[3] - t[0];
    out[2] = t[3] + t[1];
    out[3] = t[3] - t[1];
    out[4] = t[3] + t[2];
    out[5] = t[3] - t[2];
    // Dividing by the normal's length turns the plane equation into a distance in world units,
    // which SphereVisible compares with a radius. The floor avoids a division by zero for a
    // degenerate matrix.
    for (int i = 0; i < 6; ++i) out[i] /= std::max(glm::length(Vec3(out[i])), 1e-12f);
}

// The test errs toward visible: a sphere is rejected when it lies wholly behind one single plane,
// so one just outside a corner of the frustum can still pass.
bool SphereVisible(const Vec4 planes[6], const Vec3& c, float r) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(Vec3(planes[i]), c) + planes[i].w < -r) return false;
    return true;
}

// A sphere round what a light reaches: its range, or for a narrow spot light the cone out to
// its range (apex, rim and the cap beyond), from the middle of its axis.
void LightBounds(const Vec3& pos, const Vec3& axis, float range, float cosHalf, Vec3& centre, float& radius) {
    centre = pos;
    radius = range;
    // SetLights passes -2 for lights without a cone. No cosine goes below -1, so those keep the
    // full sphere round their position.
    if (cosHalf < -1) return;
    // By the law of cosines this is the distance from the middle of the axis to the rim of the
    // cone. A half angle of 30 degrees gives sqrt(1.25 - 0.866), about 0.62 of the range. The
    // floor of 0.25 keeps the radius at half the range or more, so the apex and the tip stay
    // covered; from about 75 degrees on, the plain sphere is no larger and is kept.
    const float r = range * std::sqrt(std::max(1.25f - cosHalf, 0.25f));
    if (r >= range) return;
    centre = pos + axis * (range * 0.5f);
    radius = r;
}

constexpr uint64_t kFnvBasis = 14695981039346656037ull;
// 64-bit FNV-1a over raw bytes. Passing one result as the next call's h chains several values into
// one key, and the order of the calls matters. Types with padding bytes do not belong here, since
// equal values could then hash differently.
uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

Vec4 Mul(const Vec4& a, const Color& c) { return {a.x * c.r, a.y * c.g, a.z * c.b, a.w * c.a}; }

// Four columns of the model matrix, then colour, effects, emission and three of the normal matrix.
constexpr GLuint kInstanceLoc = 4;
// Together these occupy locations 4 to 13: model 4 to 7, colour 8, effects 9, emission 10, normal
// matrix 11 to 13. Upload, BindInstances and DrawDynamic all rely on this layout and have to
// change together.
constexpr GLuint kInstanceAttributes = 10;

// Puts items that can share a draw side by side: same mesh and index range, same program variant,
// same textures, same masked colour. Colour, effects and emission are left out because each
// instance carries its own, while the masked colour is a uniform set once from a batch's first
// item.
bool ItemKeyLess(const auto& a, const auto& b) {
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.firstIndex != b.firstIndex) return a.firstIndex < b.firstIndex;
    if (a.variant != b.variant) return a.variant < b.variant;
    if (a.texture != b.texture) return a.texture < b.texture;
    if (a.maskTexture != b.maskTexture) return a.maskTexture < b.maskTexture;
    for (int i = 0; i < 4; ++i)
        if (a.masked[i] != b.masked[i]) return a.masked[i] < b.masked[i];
    return false;
}

// Equality is derived from the ordering, so a field added to ItemKeyLess splits batches here as
// well.
bool SameBatch(const auto& a, const auto& b) { return !ItemKeyLess(a, b) && !ItemKeyLess(b, a); }

// Does the segment from `a` to `b`, up to the fraction `tMax` of its length, pass through the box?
bool SegmentHitsBox(const Vec3& a, const Vec3& b, float tMax, const Vec3& lo, const Vec3& hi) {
    const Vec3 d = b - a;
    // t0 to t1 is the part of the segment inside all the slabs tested so far, and each axis can
    // only shrink it. With x going from 0 to 10, tMax 0.5 and a box from 6 to 8, the entry at 0.6
    // lies past t1 = 0.5, so the segment misses.
    float t0 = 0, t1 = tMax;
    for (int i = 0; i < 3; ++i) {
        // A segment nearly parallel to this pair of faces cannot be divided by its direction;
        // whether it starts between them settles the axis.
        if (std::fabs(d[i]) < 1e-8f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        float n = (lo[i] - a[i]) / d[i], f = (hi[i] - a[i]) / d[i];
        if (n > f) std::swap(n, f);
        t0 = std::max(t0, n);
        t1 = std::min(t1, f);
        if (t0 > t1) return false;
    }
    return true;
}

float SqrDistanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 d = b - a;
    float len2 = glm::dot(d, d);
    // Clamping holds the nearest point between the two ends. A segment of zero length takes t = 0
    // and measures the distance to a.
    float t = len2 > 0 ? math::Clamp01(glm::dot(p - a, d) / len2) : 0.0f;
    return math::SqrMagnitude(a + d * t - p);
}

}  // namespace

// Makes no GL calls; those wait for Init. The lists are cleared between cameras but keep their
// capacity, so reserving here spares ordinary frames from allocating.
SceneRenderer::SceneRenderer(World& world) : world_(world) {
    order_.reserve(16);
    opaque_.reserve(4096);
    blended_.reserve(4096);
    casters_.reserve(4096);
    batches_.reserve(1024);
    instances_.reserve(8192);
    dyn_.vertices.reserve(16384);
    dyn_.indices.reserve(24576);
}

// Deletes GL objects, so the context that created them has to be current.
SceneRenderer::~SceneRenderer() {
    for (auto& [m, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    // Init can return early, before these objects are created, so each handle is tested first.
    if (dynVao_) glDeleteVertexArrays(1, &dynVao_);
    if (dynVbo_) glDeleteBuffers(1, &dynVbo_);
    if (dynIbo_) glDeleteBuffers(1, &dynIbo_);
    if (instVbo_) glDeleteBuffers(1, &instVbo_);
    for (int i = 0; i < 2; ++i) {
        if (shadowFbo_[i]) glDeleteFramebuffers(1, &shadowFbo_[i]);
        if (shadowTex_[i]) glDeleteTextures(1, &shadowTex_[i]);
    }
    if (fontTex_) glDeleteTextures(1, &fontTex_);
    textures_.reset();
    for (auto& [key, p] : programs_)
        if (p.id) glDeleteProgram(p.id);
    if (shadowProgram_) glDeleteProgram(shadowProgram_);
}

// Fails, with the reason in error, when either the basic lit program or the shadow program does
// not build. An incomplete shadow framebuffer is not a failure: it turns shadows off and Init
// still returns true.
bool SceneRenderer::Init(std::string& error) {
    // The plain lit variant is built now, so a driver that cannot compile it says so at start.
    Program* lit = Use(0);
    if (!lit) {
        error = "scene shader: " + buildError_;
        return false;
    }
    shadowProgram_ = gl::BuildProgram(gl::kShadowVertex, gl::kShadowFragment, error);
    if (!shadowProgram_) {
        error = "shadow shader: " + error;
        return false;
    }
    shadowViewProjLoc_ = glGetUniformLocation(shadowProgram_, "uViewProj");
    textures_ = std::make_unique<TextureCache>(world_.assets());

    glGenBuffers(1, &instVbo_);
    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    glGenBuffers(1, &dynIbo_);
    // The vertex array object records the attribute pointers and the index buffer, so DrawDynamic
    // has only to bind it. Location 1, the normal, stays disabled and reads the constant
    // DrawCamera sets.
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo_);
    const auto stride = static_cast<GLsizei>(sizeof(DynVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynVertex, uv)));
    glEnableVertexAttribArray(3);
    // Normalised bytes reach the shader as 0 to 1, so 255 arrives as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(DynVertex, rgba)));
    glBindVertexArray(0);

    // The shadow maps (what is drawn this frame, and the still casters kept from earlier
    // frames): depth only, compared in the sampler, and fully lit outside their square.
    GLint previous = 0;
    // The caller may be working with a framebuffer of its own, so the binding is put back after
    // the loop instead of being reset to 0.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    bool complete = true;
    // Index 0 receives a copy of the still map with the moving casters drawn over it; index 1
    // holds the still casters alone.
    for (int i = 0; i < 2; ++i) {
        glGenTextures(1, &shadowTex_[i]);
        glBindTexture(GL_TEXTURE_2D, shadowTex_[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Past the square the border's farthest depth: lit, with no test in the shader.
        const float far[4] = {1, 1, 1, 1};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
        // A lookup now returns the outcome of a comparison: lit when the reference depth is no
        // farther than the stored one. Linear filtering can then blend neighbouring outcomes,
        // which softens the edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_[i], 0);
        // There is no colour attachment, and a framebuffer whose draw or read buffer names a
        // missing one can be reported as incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!complete) {
        Log::Warn("shadow map framebuffer is incomplete; drawing without shadows");
        shadows = false;
    }
    // glCopyImageSubData is core from OpenGL 4.3; without it or the extension, DrawShadowMap
    // copies depth with a blit.
    copyImage_ = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
    // Gives DrawCamera a real texture to bind on the shadow unit even when no shadow map has been
    // drawn yet.
    shadowSampled_ = shadowTex_[0];
    return true;
}

// Returns the program for a variant, built on its first request and made current, or null when it
// did not build. A failure is remembered under its key, so it is neither compiled nor logged again
// on later frames. current_ avoids rebinding the same program, so code that binds one by other
// means has to clear it, as Render and DrawShadowMap do.
SceneRenderer::Program* SceneRenderer::Use(int variant) {
    const int mode = variant & 7;
    // Only lit meshes read the lights, so only their programs are built per light count.
    const int dirLights = mode == 0 ? dirLights_ : 0, localLights = mode == 0 ? lightCount_ - dirLights_ : 0;
    // Bits 0 to 7 hold the variant, 8 to 11 the directional lights and 12 upward the local ones.
    // Variant 0 with one directional and three local lights gives 0x3100. Variant flags therefore
    // have to stay below 256, and light counts up to eight fit their four bits.
    const uint32_t key = static_cast<uint32_t>(variant) | static_cast<uint32_t>(dirLights) << 8 |
                         static_cast<uint32_t>(localLights) << 12;
    Program& p = programs_[key];
    if (!p.id && !p.failed) {
        const std::string head = std::string("#version 330 core\n#define FLAT_COLOR ") +
                                 ((variant & kMeshVariant) ? "1" : "0") + "\n";
        const std::string vertex = head + gl::kSceneVertex;
        std::string fragment = head + "#define MODE " + std::to_string(mode) + "\n#define SHADOWS " +
                               ((variant & kShadowVariant) ? "1" : "0") + "\n#define TILES " +
                               ((variant & kTilesVariant) ? "1" : "0") + "\n#define MASKED " +
                               ((variant & kMaskedVariant) ? "1" : "0") + "\n#define TEXTURED " +
                               ((variant & kUntexturedVariant) ? "0" : "1") + "\n#define DIR_LIGHTS " +
                               std::to_string(dirLights) + "\n#define LOCAL_LIGHTS " + std::to_string(localLights) +
                               "\n" + gl::kSceneFragment;
        p.id = gl::BuildProgram(vertex.c_str(), fragment.c_str(), buildError_);
        if (!p.id) {
            p.failed = true;
            Log::Error("scene shader variant " + std::to_string(variant) + ": " + buildError_);
            return nullptr;
        }
        // A uniform the compiler dropped from a variant yields -1, and GL ignores writes to -1.
        // That is why the values below are set without asking which variant uses them.
        auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.viewProj = u("uViewProj");
        p.tile = u("uTile");
        p.angle = u("uAngle");
        p.time = u("uTime");
        p.ambient = u("uAmbient");
        p.masked = u("uMasked");
        p.lightPos = u("uLightPos");
        p.lightColor = u("uLightColor");
        p.lightDir = u("uLightDir");
        p.shadowMatrix = u("uShadowMatrix");
        p.shadowOffset = u("uShadowOffset");
        glUseProgram(p.id);
        // Sampler units stay with the program, so they are set once: 0 for the main texture, 1 for
        // the mask, 2 for the shadow map. SetItemUniforms and DrawCamera bind to the same units.
        glUniform1i(u("uTex"), 0);
        glUniform1i(u("uMaskTex"), 1);
        glUniform1i(u("uShadowMap"), 2);
        current_ = &p;
    }
    if (p.failed) return nullptr;
    if (current_ != &p) {
        glUseProgram(p.id);
        current_ = &p;
    }
    // DrawCamera raises cameraStamp_ for each camera, so a program uploads these values once per
    // camera however many items use it. Changes to the matrix or lights after that first use would
    // not reach the program until the next camera.
    if (p.stamp != cameraStamp_) {
        p.stamp = cameraStamp_;
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &viewProj_[0][0]);
        glUniform1f(p.time, world_.time().time);
        const Color& a = RenderSystem::Of(world_).ambient;
        glUniform3f(p.ambient, a.r, a.g, a.b);
        // A lit program's key is built from the same lightCount_, so the number of entries sent
        // agrees with its DIR_LIGHTS plus LOCAL_LIGHTS.
        glUniform4fv(p.lightPos, lightCount_, &lightPos_[0].x);
        glUniform4fv(p.lightColor, lightCount_, &lightColor_[0].x);
        glUniform4fv(p.lightDir, lightCount_, &lightDir_[0].x);
        glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, &shadowMatrix_[0][0]);
        // One and a half shadow texels in world units: a texel 0.02 wide gives an offset of 0.03.
        glUniform1f(p.shadowOffset, shadowTexel_ * 1.5f);
    }
    return &p;
}

// Meshes are keyed by address and uploaded once; a mesh already in the map is returned as first
// uploaded, whatever its vertex arrays hold now. Draw items keep the address of the returned entry
// while further meshes are inserted, so meshes_ has to be a container whose elements do not move.
const SceneRenderer::GpuMesh& SceneRenderer::Upload(const Mesh& mesh) {
    auto it = meshes_.find(&mesh);
    if (it != meshes_.end()) return it->second;
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is recorded in the bound vertex array object, so the object has to
    // be bound before this line.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    for (GLuint i = 0; i < kInstanceAttributes; ++i) {
        glEnableVertexAttribArray(kInstanceLoc + i);
        // A divisor of 1 advances these attributes once per instance instead of once per vertex.
        glVertexAttribDivisor(kInstanceLoc + i, 1);
    }
    auto inserted = meshes_.emplace(&mesh, g).first;
    // Gives the enabled instance attributes valid pointers at once. They are set again before each
    // draw, because the offset into the instance buffer differs. instVbo_ has to exist by now,
    // which Init sees to.
    BindInstances(inserted->second, 0);
    glBindVertexArray(0);
    return inserted->second;
}

// The atlas is uploaded when the first text is collected. Without a font the texture keeps no
// image, and the font is not asked for again.
GLuint SceneRenderer::FontTexture() {
    if (fontTex_) return fontTex_;
    const TextFont* f = TextFont::Get();
    glGenTextures(1, &fontTex_);
    if (f) TextureCache::UploadAlpha(fontTex_, TextFont::kSize, TextFont::kSize, f->bitmap().data());
    return fontTex_;
}

// The counters reset here are totals over the frame, so a mesh seen by two cameras is counted
// twice.
void SceneRenderer::Render(int width, int height) {
    drawCalls_ = 0;
    triangles_ = 0;
    meshesDrawn_ = 0;
    faded_ = 0;
    current_ = nullptr;  // the UI and the inspector use programs of their own between frames
    // DrawShadowMap binds framebuffers of its own and uses this to return to the caller's target.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &targetFbo_);
    RenderSystem& rs = RenderSystem::Of(world_);
    order_.clear();
    for (Camera* c : rs.cameras())
        if (c->isActiveAndEnabled()) order_.push_back(c);
    // Equal depths keep the order cameras were enabled in. (std::stable_sort would allocate.)
    for (size_t i = 1; i < order_.size(); ++i)
        for (size_t j = i; j > 0 && order_[j]->depth < order_[j - 1]->depth; --j) std::swap(order_[j], order_[j - 1]);
    // glClear honours the scissor box, so a leftover one would keep part of the target uncleared
    // when there are no cameras.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    if (order_.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    for (Camera* c : order_) DrawCamera(*c, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Depth clears have no effect while depth writes are masked off, so the mask is left open for
    // whatever draws next.
    glDepthMask(GL_TRUE);
}

// Fills the light arrays for one camera from its frustum planes. The counts set here choose which
// lit programs Use builds, so this has to run before the camera's first draw.
void SceneRenderer::SetLights(const Vec4 planes[6]) {
    RenderSystem& rs = RenderSystem::Of(world_);
    int n = 0;
    localLightsInScene_ = 0;
    // Directional lights first (the first casts the shadow map), then the point and spot lights
    // whose reach this camera sees, at most eight in all.
    for (int pass = 0; pass < 2; ++pass) {
        for (Light* l : rs.lights()) {
            if (n == 8) break;
            if (!l->isActiveAndEnabled()) continue;
            bool directional = l->type == LightType::Directional;
            if (directional != (pass == 0)) continue;
            const Transform& t = l->transform();
            // The floor keeps the inverse square of the range finite when the range is zero.
            const float range = std::max(l->range, 1e-3f);
            // -2 lies below every cosine, which marks a light without a cone; LightBounds tests
            // for it.
            float cosHalf = -2, edge = 1;
            if (l->type == LightType::Spot) {
                cosHalf = std::cos(math::Clamp(l->spotAngle * 0.5f, 0.5f, 89.5f) * math::kDeg2Rad);
                // The inverse of a quarter of the span between the cone's rim and its axis, in
                // cosines. A 60 degree spot has a half angle of 30, so 1 / (0.134 * 0.25), about
                // 29.9. The floor bounds the value for very narrow cones.
                edge = 1.0f / std::max((1.0f - cosHalf) * 0.25f, 1e-5f);
            }
            if (!directional) {
                // Counted before the visibility test, because WarmLightCounts wants the lamps the
                // camera could come to see, not just those in view.
                ++localLightsInScene_;
                Vec3 centre;
                float radius;
                LightBounds(t.position(), t.forward(), range, cosHalf, centre, radius);
                if (!SphereVisible(planes, centre, radius)) continue;
            }
            // A directional light has no position, so this slot carries its direction instead. The
            // fourth components are packed too: the cone's edge here, the inverse squared range
            // with the colour (0.01 for a range of 10) and the cone's cosine with the direction.
            lightPos_[n] = Vec4(directional ? t.forward() : t.position(), edge);
            lightColor_[n] = Vec4(l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity,
                                  1.0f / (range * range));
            lightDir_[n] = Vec4(t.forward(), cosHalf);
            ++n;
        }
        // Directional lights fill the arrays from index 0, so after the first pass n is their
        // number and local lights start right behind them.
        if (pass == 0) dirLights_ = n;
    }
    // The loop may stop at eight lights before visiting the rest, but by then at least 8 -
    // dirLights_ local ones have been counted, so the result is still right. One directional light
    // and twelve lamps give 7.
    localLightsInScene_ = std::min(localLightsInScene_, 8 - dirLights_);
    if (n == 0) {
        // A scene without lights still shows its shapes: a soft light from above and behind.
        lightPos_[0] = Vec4(math::Normalized(Vec3(0.3f, -1.0f, 0.5f)), 1);
        lightColor_[0] = Vec4(0.8f, 0.8f, 0.78f, 0);
        lightDir_[0] = Vec4(0, 0, 1, -2);
        n = 1;
        dirLights_ = 1;
        localLightsInScene_ = 0;
    }
    lightCount_ = n;
}

// Returns true when shadowMatrix_, shadowTexel_ and shadowSampled_ describe a map drawn for this
// camera. The light is the first enabled directional one, the same one SetLights puts at index 0.
// On false, shadowTexel_ keeps the 0 DrawCamera gave it.
bool SceneRenderer::DrawShadowMap(Camera& cam) {
    if (!shadows) return false;
    Light* sun = nullptr;
    for (Light* l : RenderSystem::Of(world_).lights())
        if (l->type == LightType::Directional && l->isActiveAndEnabled()) {
            sun = l;
            break;
        }
    if (!sun || sun->intensity <= 0) return false;

    // What the camera sees between the ground and head height: its corner rays met at both.
    Vec3 pts[8];
    Vec3 centre(0);
    int k = 0;
    for (int c = 0; c < 4; ++c) {
        // c runs through the viewport's corners: (0,0), (1,0), (0,1), (1,1).
        Ray ray = cam.ViewportPointToRay({static_cast<float>(c & 1), static_cast<float>(c >> 1), 0});
        for (float h : {0.0f, 3.0f}) {
            float t = 60;
            // From a height of 10 with a downward slope of 0.5, the ground is met at 20 and head
            // height at 14. Rays that are level or point upward keep the limit of 60, and a plane
            // behind the ray clamps to 0.
            if (ray.direction.y < -1e-3f) t = math::Clamp((h - ray.origin.y) / ray.direction.y, 0.0f, 60.0f);
            pts[k] = ray.GetPoint(t);
            centre += pts[k++];
        }
    }
    centre /= 8.0f;
    float radius = 0;
    for (const Vec3& p : pts) radius = std::max(radius, math::Distance(p, centre));
    // A radius in whole half metres and a centre that moves in steps of whole texels, about two
    // metres: the map's texels stay put on the ground while the camera follows, so shadow edges
    // do not crawl, and between steps the still casters need not be drawn again. The square is
    // that much larger than the view, so the view stays inside it between steps.
    radius = std::min(std::ceil((radius + kShadowStep) * 2.0f) * 0.5f + 0.5f, 45.0f);
    // The size of one shadow texel in world units; the square is two radii wide.
    const float texel = 2.0f * radius / static_cast<float>(kShadowMapSize);
    // The snapping step is the whole number of texels closest to kShadowStep, and at least one.
    const float step = texel * std::max(1.0f, std::round(kShadowStep / texel));
    const Quat lr = sun->transform().rotation();
    const Vec3 lx = lr * math::Right, ly = lr * math::Up, lz = lr * math::Forward;
    // The centre is measured along the light's axes and rounded down to a multiple of the step:
    // with a step of 2, 7.3 becomes 6. The true centre is thus less than one step away on each
    // axis.
    const float cx = std::floor(glm::dot(centre, lx) / step) * step;
    const float cy = std::floor(glm::dot(centre, ly) / step) * step;
    const float cz = std::floor(glm::dot(centre, lz) / step) * step;
    const float depthHalf = radius + 60.0f;  // casters well toward the light still cast
    // An orthographic projection written out by hand, with the light's axes as rows. A point one
    // radius from the snapped centre along lx lands on 1. The light shines along +lz, so depth
    // grows away from it.
    Mat4 m(0);
    for (int i = 0; i < 3; ++i) {
        m[i][0] = lx[i] / radius;
        m[i][1] = ly[i] / radius;
        m[i][2] = lz[i] / depthHalf;
    }
    m[3] = Vec4(-cx / radius, -cy / radius, -cz / depthHalf, 1);
    // Maps clip space from -1..1 to 0..1, so one matrix yields both the texture coordinate and the
    // reference depth.
    Mat4 bias(0.5f);
    bias[3] = Vec4(0.5f, 0.5f, 0.5f, 1);
    shadowMatrix_ = bias * m;
    shadowTexel_ = texel;

    // Casters that have kept still a while are kept in a map of their own, drawn again only when
    // that set or the map's square changes; the moving ones are drawn over a copy of it.
    const int frame = world_.time().frameCount;
    // The key starts with the map's matrix and takes in each kept-still submesh below. A caster
    // that starts to move drops out of that list, which changes the key and gets it removed from
    // the kept map.
    uint64_t still = Fnv(kFnvBasis, &m, sizeof m);
    casters_.clear();
    movers_.clear();
    for (Renderer* r : RenderSystem::Of(world_).renderers()) {
        if (r->kind() != RenderKind::Mesh || !r->isActiveAndEnabled() || !cam.SeesLayer(r->gameObject().layer()))
            continue;
        const Mesh* mesh = static_cast<MeshRenderer*>(r)->sharedMesh();
        if (!mesh || r->materials.empty()) continue;
        const Mat4& model = r->transform().localToWorld();
        Vec3 c = Vec3(model * Vec4((mesh->boundsMin + mesh->boundsMax) * 0.5f, 1));
        // The largest axis scale is used so that the bounding sphere still covers the mesh under
        // uneven scaling.
        float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        float rad = glm::length(mesh->boundsMax - mesh->boundsMin) * 0.5f * scale;
        if (std::fabs(glm::dot(c, lx) - cx) > radius + rad || std::fabs(glm::dot(c, ly) - cy) > radius + rad ||
            std::fabs(glm::dot(c, lz) - cz) > depthHalf + rad)
            continue;
        CasterTrack& track = casterTracks_[r];
        // With several cameras a caster may come by more than once per frame; the test advances
        // its count on the first visit alone.
        if (track.seen != frame) {
            // The count goes on only if the caster was also tracked in the previous frame with an
            // identical matrix; a gap of one frame or any change starts it again at zero.
            if (track.seen + 1 == frame && track.model == model)
                track.stillFrames = std::min(track.stillFrames + 1, kStillFrames);
            else
                track.stillFrames = 0;
            track.model = model;
            track.seen = frame;
        }
        const bool keptStill = track.stillFrames >= kStillFrames;
        auto& list = keptStill ? casters_ : movers_;
        // ForError gets its tolerance in the mesh's own units, so the texel size is divided by the
        // scale: half a pixel, a texel of 0.02 and a scale of 2 give 0.005.
        const Mesh& drawn = mesh->ForError(roundingPixels * texel / std::max(scale, 1e-6f));
        const GpuMesh& g = Upload(drawn);
        for (size_t s = 0; s < drawn.subMeshes.size(); ++s) {
            const Material& mat = r->materials[std::min(s, r->materials.size() - 1)];
            // Blended materials cast no shadow, and that includes an opaque one while it fades.
            if (EffectiveBlend(mat) != Blend::Opaque) continue;
            const auto& sub = drawn.subMeshes[s];
            // The depth pass reads no textures or variant, so those fields stay zero. The list's
            // size before the push serves as a sequence number that makes the later sort
            // repeatable.
            list.push_back({&mat, &g, &model, 0, 0, Vec4(0), sub.firstIndex, sub.indexCount, 0,
                            static_cast<uint32_t>(list.size()), 0, 0, false});
            if (keptStill) {
                // The chosen level of detail is part of the key, so a switch to another level
                // redraws the kept map even though the caster has not moved.
                const void* key[] = {r, &drawn};
                still = Fnv(Fnv(Fnv(still, key, sizeof key), &sub.firstIndex, sizeof sub.firstIndex), &model, sizeof model);
            }
        }
    }
    // Forget renderers gone for a while, so a new one at the same address starts afresh.
    if (frame % 256 == 0)
        for (auto it = casterTracks_.begin(); it != casterTracks_.end();)
            it = frame - it->second.seen > 2 ? casterTracks_.erase(it) : std::next(it);

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Thin props and open meshes cast from either side.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more so on slopes, so lit surfaces do not
    // shadow themselves through rounding.
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(shadowProgram_);
    // The shadow program was bound without Use; were current_ left as it was, Use could take its
    // old program for bound and skip the switch.
    current_ = nullptr;
    glUniformMatrix4fv(shadowViewProjLoc_, 1, GL_FALSE, &m[0][0]);
    // The viewport is not restored here; DrawCamera sets its own once this returns.
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    // There is one kept map for all cameras, so cameras with different squares each change the key
    // and draw it anew.
    if (!stillValid_ || still != stillKey_) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[1]);
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawCasters(casters_);
        stillKey_ = still;
        stillValid_ = true;
    }
    // Without moving casters the kept map is sampled directly and no copy is made.
    shadowSampled_ = shadowTex_[1];
    if (!movers_.empty()) {
        if (copyImage_) {
            glCopyImageSubData(shadowTex_[1], GL_TEXTURE_2D, 0, 0, 0, 0, shadowTex_[0], GL_TEXTURE_2D, 0, 0, 0, 0,
                               kShadowMapSize, kShadowMapSize, 1);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[0]);
        } else {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowFbo_[1]);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_[0]);
            // GL accepts only nearest filtering for depth blits, and needs both depth formats to
            // match, which holds because Init creates the two maps alike.
            glBlitFramebuffer(0, 0, kShadowMapSize, kShadowMapSize, 0, 0, kShadowMapSize, kShadowMapSize,
                              GL_DEPTH_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[0]);
        }
        DrawCasters(movers_);
        shadowSampled_ = shadowTex_[0];
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Back to the target saved at the start of the frame, before DrawCamera clears or draws
    // anything.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(targetFbo_));
    return true;
}

void SceneRenderer::DrawCasters(std::vector<DrawItem>& casters) {
    if (casters.empty()) return;
    // Sorting brings casters with the same mesh and index range together, and their instances are
    // written in that order, so each run is one contiguous stretch of the buffer.
    std::sort(casters.begin(), casters.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.firstIndex != b.firstIndex) return a.firstIndex < b.firstIndex;
        return a.sequence < b.sequence;
    });
    instances_.clear();
    for (DrawItem& c : casters) {
        c.instance = static_cast<uint32_t>(instances_.size());
        // Only the matrix comes from the caster; a depth map has no use for colour, effects,
        // emission or normals, so they get constants.
        instances_.push_back({*c.model, Vec4(1), Vec4(0), Vec4(0), glm::mat3(1)});
    }
    UploadInstances();
    for (size_t i = 0; i < casters.size();) {
        size_t j = i + 1;
        // Extends the run while mesh and first index match: A A A B B becomes two draws, of three
        // and two instances. The first item's instance index is the start of its run.
        while (j < casters.size() && casters[j].mesh == casters[i].mesh && casters[j].firstIndex == casters[i].firstIndex)
            ++j;
        DrawInstanced(casters[i], static_cast<uint32_t>(j - i));
        i = j;
    }
}

// Tells whether the mesh's bounding box stands between the eye and a subject of this camera. It
// tests the box, not the triangles, so a mesh with an opening still counts as cover. A cheap
// sphere test comes first, then the box test in the mesh's own space.
bool SceneRenderer::HidesSubject(const Camera& cam, const Renderer& r, const Mat4& model, const Mesh& mesh,
                                 const Vec3& eye) const {
    // Sight lines to the subject's feet, chest and head, stopping short of it so what it carries
    // or stands beside is not taken for cover.
    constexpr float kHeights[] = {0.4f, 1.0f, 1.7f};
    constexpr float kShort = 0.6f;
    const Vec3 centre = Vec3(model * Vec4((mesh.boundsMin + mesh.boundsMax) * 0.5f, 1));
    const float scale =
        std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    const float rad = glm::length(mesh.boundsMax - mesh.boundsMin) * 0.5f * scale;
    bool inverted = false;
    Mat4 toLocal(1);
    Vec3 localEye(0);
    for (const Ref<GameObject>& ref : cam.keepInSight) {
        const GameObject* subject = ref.get();
        if (!subject || !subject->activeInHierarchy()) continue;
        const Vec3 feet = subject->transform().position();
        for (float h : kHeights) {
            const Vec3 p = feet + Vec3(0, h, 0);
            const float len = math::Distance(p, eye);
            if (len <= kShort) continue;
            // The fraction of the line that is tested: at a distance of 6 it is (6 - 0.6) / 6 =
            // 0.9.
            const float tMax = (len - kShort) / len;
            if (SqrDistanceToSegment(centre, eye, eye + (p - eye) * tMax) > rad * rad) continue;
            // A subject's own parts do not hide it. The break leaves the loop over heights, and
            // the next subject is still checked.
            if (r.transform().IsChildOf(subject->transform())) break;
            // The inverse costs far more than the sphere test, so it is computed when first needed
            // and then shared by the remaining lines and subjects.
            if (!inverted) {
                toLocal = glm::inverse(model);
                localEye = Vec3(toLocal * Vec4(eye, 1));
                inverted = true;
            }
            // An affine transform keeps fractions along a line, so tMax from world space is valid
            // here even for a scaled mesh, and the box is aligned with the axes.
            if (SegmentHitsBox(localEye, Vec3(toLocal * Vec4(p, 1)), tMax, mesh.boundsMin, mesh.boundsMax)) return true;
        }
    }
    return false;
}

// Adds what this camera sees to opaque_, blended_ and dyn_, which DrawCamera has just cleared. The
// items hold pointers into each renderer's material list, so no material may be added or removed
// until the camera has been drawn.
void SceneRenderer::Collect(Camera& cam, const Vec3& eye, const ViewInfo& view, const Vec4 planes[6]) {
    const auto& n = Material::Names();
    // DrawCamera zeroes shadowTexel_ before the shadow pass, so a positive value means this camera
    // has a map.
    const bool shadowMapped = shadows && shadowTexel_ > 0;
    const bool keepsSubjects = !cam.keepInSight.empty();
    for (Renderer* r : RenderSystem::Of(world_).renderers()) {
        if (!r->isActiveAndEnabled() || !cam.SeesLayer(r->gameObject().layer())) continue;
        if (r->kind() == RenderKind::Mesh) {
            const Mesh* mesh = static_cast<MeshRenderer*>(r)->sharedMesh();
            if (!mesh) continue;
            if (r->materials.empty()) r->material();  // a mesh given no material draws plain white
            // Items keep this matrix's address until they are drawn, so localToWorld has to return
            // a reference that lasts that long, not a temporary.
            const Mat4& model = r->transform().localToWorld();
            // Off-screen meshes cost a draw call each on software GL: test their bounding sphere.
            Vec3 centre = Vec3(model * Vec4((mesh->boundsMin + mesh->boundsMax) * 0.5f, 1));
            float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
            const float radius = glm::length(mesh->boundsMax - mesh->boundsMin) * 0.5f * scale;
            if (!SphereVisible(planes, centre, radius)) continue;
            // Pixels per metre at the nearest point of the bounding sphere, no closer than the
            // near plane. With pixelsPerMetre_ at 900, a sphere of radius 2 centred 12 metres away
            // gives 900 / 10 = 90, and at scale 1 ForError then gets roundingPixels / 90.
            const float pixels = cam.orthographic
                                     ? pixelsPerMetre_
                                     : pixelsPerMetre_ / std::max(math::Distance(centre, eye) - radius, cam.nearClipPlane);
            const Mesh& drawn = mesh->ForError(roundingPixels / std::max(pixels * scale, 1e-6f));
            const GpuMesh& g = Upload(drawn);
            const bool hides = keepsSubjects && HidesSubject(cam, *r, model, *mesh, eye);
            if (hides) ++faded_;
            for (size_t s = 0; s < drawn.subMeshes.size(); ++s) {
                // A mesh with more submeshes than materials uses its last material for the rest.
                // The list cannot be empty at this point.
                const Material& mat = r->materials[std::min(s, r->materials.size() - 1)];
                const auto& sub = drawn.subMeshes[s];
                const bool opaque = EffectiveBlend(mat) == Blend::Opaque;
                // An opaque mesh that covers a subject moves to the blended list and is marked
                // faded, so MakeInstance lowers its alpha. Materials that already blend keep their
                // own look.
                auto& list = opaque && !hides ? opaque_ : blended_;
                const std::string& mask = mat.GetTexture(n.maskTex);
                // Without a masked colour the alpha is 0, which leaves the masked variant off
                // below.
                Vec4 masked = mat.HasProperty(n.maskedColorA) ? mat.GetColor(n.maskedColorA).vec() : Vec4(1, 1, 1, 0);
                int variant = ModeOf(mat.shader());
                const GLuint texture = textures_->Get(mat.GetTexture(n.mainTex));
                if (variant <= 1) {
                    if (mat.HasProperty(n.grid) && mat.GetFloat(n.grid) > 0) variant |= kTilesVariant;
                    if (masked.w > 0) variant |= kMaskedVariant;
                    // Lit ones only: their pixels cost the most, and unlit meshes share their few
                    // programs with camera-facing geometry.
                    if ((variant & 7) == 0) variant |= kMeshVariant | (texture == textures_->white() ? kUntexturedVariant : 0);
                }
                // The distance is squared and runs to the model's origin, which is enough for
                // ordering. Submeshes of one renderer share it, so the sequence number keeps them
                // in submesh order.
                list.push_back({&mat, &g, &model, texture,
                                mask.empty() ? textures_->white() : textures_->Get(mask), masked, sub.firstIndex,
                                sub.indexCount, math::SqrMagnitude(Vec3(model[3]) - eye),
                                static_cast<uint32_t>(list.size()), 0, variant, opaque && hides});
            }
        } else {
            // The shadow map darkens the ground under characters; their blob would darken it twice.
            if (r->kind() == RenderKind::BlobShadow && shadowMapped) continue;
            // BuildGeometry appends to buffers shared by all such renderers, and the item
            // remembers its own range of indices. DrawDynamic draws without a base vertex, so the
            // indices written have to count from the start of dyn_.vertices.
            uint32_t first = static_cast<uint32_t>(dyn_.indices.size());
            Vec3 sortPoint = r->transform().position();
            if (!r->BuildGeometry(dyn_, view, sortPoint)) continue;
            auto count = static_cast<uint32_t>(dyn_.indices.size()) - first;
            if (count == 0) continue;
            const Material& mat = r->material(0);
            GLuint tex = r->kind() == RenderKind::Text ? FontTexture() : textures_->Get(mat.GetTexture(n.mainTex));
            // A null mesh marks geometry from dyn_ and makes DrawCamera send the item to
            // DrawDynamic.
            blended_.push_back({&mat, nullptr, nullptr, tex, textures_->white(), Vec4(1, 1, 1, 0), first, count,
                                math::SqrMagnitude(sortPoint - eye), static_cast<uint32_t>(blended_.size()), 0,
                                ModeOf(mat.shader()), false});
        }
    }
}

// Gathers what varies per item, so that a batch with different colours still goes out in one draw.
SceneRenderer::Instance SceneRenderer::MakeInstance(const DrawItem& item) const {
    const Material& m = *item.material;
    const auto& n = Material::Names();
    // The three colours multiply per channel, alpha included: alphas of 0.8, 0.5 and 1 give 0.4,
    // which fadedOpacity then lowers for a faded item.
    Vec4 color = Mul(Mul(m.color().vec(), m.GetColor(n.baseColor)), m.GetColor(n.tintColor));
    if (item.faded) color.w *= fadedOpacity;
    Vec3 emission(0);
    if (m.HasProperty(n.emissionColor)) {
        Color e = m.GetColor(n.emissionColor);
        float f = m.HasProperty(n.emissionFactor) ? m.GetFloat(n.emissionFactor) : 1.0f;
        emission = Vec3(e.r, e.g, e.b) * f;
    }
    Vec4 fx(m.GetFloat(n.damageFX), m.GetFloat(n.frozenMix), m.GetFloat(n.burningMix),
            m.HasProperty(n.grid) ? std::max(m.GetFloat(n.grid), 0.0f) : 0.0f);
    // Geometry without a model matrix is already in world space and gets the identity; binding the
    // result to a const reference keeps the temporary alive to the end of the function.
    const Mat4& model = item.model ? *item.model : Mat4(1);
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale:
    // stretching x by 2 scales a normal's x by 0.5. The length is not restored here.
    return {model, color, fx, Vec4(emission, 0), glm::transpose(glm::inverse(glm::mat3(model)))};
}

void SceneRenderer::UploadInstances() {
    if (instances_.empty()) return;
    const size_t bytes = instances_.size() * sizeof(Instance);
    glBindBuffer(GL_ARRAY_BUFFER, instVbo_);
    // A fresh store each time, so the driver need not wait for draws still reading the last one.
    if (bytes > instVboSize_) instVboSize_ = std::max(bytes, instVboSize_ * 2);
    // The store is allocated at instVboSize_, which at least doubles when it grows, so a slowly
    // rising instance count does not change the size each frame.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instVboSize_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
}

// Points the mesh's instance attributes at entry first of the buffer. OpenGL 3.3 has no draw call
// that takes a base instance, so the offset goes into the pointers, and they have to be set before
// each draw. It leaves the mesh's vertex array bound.
void SceneRenderer::BindInstances(const GpuMesh& mesh, uint32_t first) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const size_t base = static_cast<size_t>(first) * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kInstanceLoc + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, model) + c * sizeof(Vec4)));
    glVertexAttribPointer(kInstanceLoc + 4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(kInstanceLoc + 5, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, fx)));
    glVertexAttribPointer(kInstanceLoc + 6, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, emission)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(kInstanceLoc + 7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, normal) + c * sizeof(Vec3)));
}

// Draws count consecutive instances, starting at the item's own. The caller has already set
// program and textures. An index range of 36 drawn ten times adds 120 triangles.
void SceneRenderer::DrawInstanced(const DrawItem& item, uint32_t count) {
    BindInstances(*item.mesh, item.instance);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(item.firstIndex) * sizeof(uint32_t)),
                            static_cast<GLsizei>(count));
    ++drawCalls_;
    triangles_ += static_cast<int>(item.indexCount / 3 * count);
}

// False means the program could not be built, and the caller skips the draw. The shadow flag is
// added here for lit items, as it depends on the camera and not on the material.
bool SceneRenderer::SetItemUniforms(const DrawItem& item) {
    const int variant = item.variant | ((item.variant & 7) == 0 && shadowed_ ? kShadowVariant : 0);
    Program* p = Use(variant);
    if (!p) return false;
    const Material& m = *item.material;
    const auto& n = Material::Names();
    glUniform4fv(p->masked, 1, &item.masked.x);
    glUniform1f(p->tile, m.HasProperty(n.tile) ? m.GetFloat(n.tile) : 1.0f);
    glUniform1f(p->angle, m.HasProperty(n.angle) ? m.GetFloat(n.angle) : 180.0f);
    // The mask goes first so that unit 0 is the active one on return.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, item.maskTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, item.texture);
    return true;
}

// Call this with the scissor test enabled, since the empty box is what keeps the extra draws
// invisible. The caller's rectangle is restored at the end.
void SceneRenderer::WarmLightCounts(const DrawItem& item, GLint x, GLint y, GLsizei w, GLsizei h) {
    if ((item.variant & 7) != 0) return;
    const uint32_t key = static_cast<uint32_t>(item.variant | (shadowed_ ? kShadowVariant : 0)) |
                         static_cast<uint32_t>(dirLights_) << 8 | static_cast<uint32_t>(localLightsInScene_) << 12;
    if (!warmed_.insert(key).second) return;
    // Software GL builds a program's machine code at its first draw, a frame's worth of time:
    // every count of lights this scene can show is drawn once now, clipped to nothing, so the
    // camera turning toward another lamp later does not stall a frame.
    const int actual = lightCount_;
    glScissor(x, y, 0, 0);
    // With one directional light, three lamps in the scene and one in view, lightCount_ is 2, so
    // the loop draws with 1, 3 and 4 lights. Use reads lightCount_ to pick the program, so it has
    // to be put back afterwards.
    for (int local = 0; local <= localLightsInScene_; ++local) {
        lightCount_ = dirLights_ + local;
        if (lightCount_ == actual || !SetItemUniforms(item)) continue;
        BindInstances(*item.mesh, item.instance);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(item.firstIndex) * sizeof(uint32_t)), 1);
    }
    lightCount_ = actual;
    glScissor(x, y, w, h);
}

void SceneRenderer::DrawDynamic(const DrawItem& item) {
    if (!SetItemUniforms(item)) return;
    // Camera-facing geometry is already in world space; the instance inputs are constants.
    const Instance in = MakeInstance(item);
    // These arrays are disabled in dynVao_, so the shader reads the context's current attribute
    // values, and one set of constants serves the whole item.
    for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(kInstanceLoc + c, &in.model[static_cast<int>(c)].x);
    glVertexAttrib4fv(kInstanceLoc + 4, &in.color.x);
    glVertexAttrib4fv(kInstanceLoc + 5, &in.fx.x);
    glVertexAttrib4fv(kInstanceLoc + 6, &in.emission.x);
    for (GLuint c = 0; c < 3; ++c) glVertexAttrib3fv(kInstanceLoc + 7 + c, &in.normal[static_cast<int>(c)].x);
    glBindVertexArray(dynVao_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(item.firstIndex) * sizeof(uint32_t)));
    ++drawCalls_;
    triangles_ += static_cast<int>(item.indexCount / 3);
}

// The order matters: the shadow pass changes framebuffer, viewport and program, so it runs before
// the camera's own state is set, and lights and stamp are ready before anything is collected or
// drawn.
void SceneRenderer::DrawCamera(Camera& cam, int width, int height) {
    Vec4 px = cam.PixelRect({static_cast<float>(width), static_cast<float>(height)});
    auto x = static_cast<GLint>(std::lround(px.x)), y = static_cast<GLint>(std::lround(px.y));
    // Rounds the edges, not the size, so neighbouring viewports meet: if one ends at 100.5 and the
    // next starts there, both edges round to 101.
    auto w = static_cast<GLsizei>(std::lround(px.x + px.z)) - x, h = static_cast<GLsizei>(std::lround(px.y + px.w)) - y;
    if (w <= 0 || h <= 0) return;
    shadowTexel_ = 0;
    const bool shadowed = DrawShadowMap(cam);

    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    // Confines the clears below to this camera's rectangle, so they leave other cameras' areas
    // alone. Clear flags other than the two tested keep both colour and depth.
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (cam.clearFlags == CameraClearFlags::SolidColor) {
        const Color& c = cam.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clearFlags == CameraClearFlags::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    const Transform& ct = cam.transform();
    const Vec3 eye = ct.position();
    const Quat rot = ct.rotation();
    const ViewInfo view{eye, rot * math::Right, rot * math::Up, rot * math::Forward};
    const Mat4 vp = cam.ViewProjection();
    Vec4 planes[6];
    FrustumPlanes(vp, planes);
    // Pixels a metre covers across the view, one metre away (at any distance when orthographic).
    pixelsPerMetre_ = static_cast<float>(h) /
                      (cam.orthographic ? 2 * std::max(cam.orthographicSize, 1e-6f)
                                        : 2 * std::tan(math::Clamp(cam.fieldOfView, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad));

    // Each program picks up this camera's matrices and lights when it is first used for it.
    ++cameraStamp_;
    viewProj_ = vp;
    shadowed_ = shadowed;
    SetLights(planes);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadowSampled_);
    // Makes unit 0 active again, so textures bound from here on do not replace the shadow map on
    // unit 2.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glVertexAttrib4f(3, 1, 1, 1, 1);  // meshes have no vertex colour
    glVertexAttrib4f(1, 0, 1, 0, 0);  // nor does camera-facing geometry have normals

    opaque_.clear();
    blended_.clear();
    // Camera-facing geometry is built for one view, so it starts afresh for each camera.
    dyn_.Clear();
    Collect(cam, eye, view, planes);

    // Opaque meshes in batches of one mesh and one look, each batch near to far and the batches
    // by their nearest member, so most hidden fragments still fail the depth test before shading.
    std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        // The key comes first, then the distance, so the first item of a batch is its nearest; the
        // sequence number settles ties, as std::sort does not keep equal items in order.
        if (ItemKeyLess(a, b)) return true;
        if (ItemKeyLess(b, a)) return false;
        return a.distance != b.distance ? a.distance < b.distance : a.sequence < b.sequence;
    });
    // Farthest first, because blending needs what lies behind to be in the target already.
    std::sort(blended_.begin(), blended_.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.sequence < b.sequence;
    });
    instances_.clear();
    batches_.clear();
    for (size_t i = 0; i < opaque_.size(); ++i) {
        // Instances follow the sorted order, so a batch is a contiguous range of the buffer. Items
        // with keys A A B give one batch of two from index 0 and one of a single item from index
        // 2.
        opaque_[i].instance = static_cast<uint32_t>(instances_.size());
        instances_.push_back(MakeInstance(opaque_[i]));
        if (i == 0 || !SameBatch(opaque_[i], opaque_[i - 1]))
            batches_.push_back({static_cast<uint32_t>(i), 0, opaque_[i].distance});
        ++batches_.back().count;
    }
    // Blended meshes are placed after the opaque ones in the same buffer, so one upload serves
    // both; each is drawn singly to keep the back-to-front order.
    for (DrawItem& item : blended_)
        if (item.mesh) {
            item.instance = static_cast<uint32_t>(instances_.size());
            instances_.push_back(MakeInstance(item));
        }
    UploadInstances();
    meshesDrawn_ += static_cast<int>(opaque_.size() + blended_.size());
    // Only the batch records are reordered. The items and their instances stay where they were
    // uploaded, so the indices remain valid.
    std::sort(batches_.begin(), batches_.end(), [](const Batch& a, const Batch& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.first < b.first;
    });
    for (const Batch& b : batches_) {
        const DrawItem& first = opaque_[b.first];
        if (SetItemUniforms(first)) DrawInstanced(first, b.count);
        WarmLightCounts(first, x, y, w, h);
    }

    if (!dyn_.indices.empty()) {
        // Buffers grow to the largest frame and are then refilled in place.
        size_t vb = dyn_.vertices.size() * sizeof(DynVertex), ib = dyn_.indices.size() * sizeof(uint32_t);
        // The index buffer binding belongs to the vertex array object, so dynVao_ has to be bound
        // before the element buffer is written.
        glBindVertexArray(dynVao_);
        glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
        if (vb > dynVboSize_) {
            dynVboSize_ = std::max(vb, dynVboSize_ * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynVboSize_), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), dyn_.vertices.data());
        if (ib > dynIboSize_) {
            dynIboSize_ = std::max(ib, dynIboSize_ * 2);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynIboSize_), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), dyn_.indices.data());
    }
    glEnable(GL_BLEND);
    // The depth test stays on, so opaque surfaces still cover blended ones, but blended items
    // write no depth and cannot cut each other out.
    glDepthMask(GL_FALSE);
    for (const DrawItem& item : blended_) {
        // A faded item's material is opaque by itself, so alpha blending has to be forced for its
        // lowered alpha to show.
        Blend b = item.faded ? Blend::Alpha : EffectiveBlend(*item.material);
        if (b == Blend::Add)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else if (b == Blend::Alpha)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_ONE, GL_ZERO);
        if (item.mesh) {
            glEnable(GL_CULL_FACE);
            if (SetItemUniforms(item)) DrawInstanced(item, 1);
        } else {
            // Camera-facing geometry is drawn whichever way its triangles wind; mesh items turn
            // culling on again for themselves.
            glDisable(GL_CULL_FACE);
            DrawDynamic(item);
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace rescate

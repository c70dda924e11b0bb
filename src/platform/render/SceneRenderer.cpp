#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cstddef>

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

enum class Blend { Opaque, Alpha, Add };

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
    Blend b = BlendOf(m.shader());
    return b == Blend::Opaque && m.color().a < 0.999f ? Blend::Alpha : b;
}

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
    Mat4 t = glm::transpose(vp);
    out[0] = t[3] + t[0];
    out[1] = t[3] - t[0];
    out[2] = t[3] + t[1];
    out[3] = t[3] - t[1];
    out[4] = t[3] + t[2];
    out[5] = t[3] - t[2];
    for (int i = 0; i < 6; ++i) out[i] /= std::max(glm::length(Vec3(out[i])), 1e-12f);
}

bool SphereVisible(const Vec4 planes[6], const Vec3& c, float r) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(Vec3(planes[i]), c) + planes[i].w < -r) return false;
    return true;
}

Vec4 Mul(const Vec4& a, const Color& c) { return {a.x * c.r, a.y * c.g, a.z * c.b, a.w * c.a}; }

}  // namespace

SceneRenderer::SceneRenderer(World& world) : world_(world) {
    order_.reserve(16);
    opaque_.reserve(4096);
    blended_.reserve(4096);
    dyn_.vertices.reserve(16384);
    dyn_.indices.reserve(24576);
}

SceneRenderer::~SceneRenderer() {
    for (auto& [m, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    if (dynVao_) glDeleteVertexArrays(1, &dynVao_);
    if (dynVbo_) glDeleteBuffers(1, &dynVbo_);
    if (dynIbo_) glDeleteBuffers(1, &dynIbo_);
    if (fontTex_) glDeleteTextures(1, &fontTex_);
    textures_.reset();
    if (program_) glDeleteProgram(program_);
}

bool SceneRenderer::Init(std::string& error) {
    program_ = gl::BuildProgram(gl::kSceneVertex, gl::kSceneFragment, error);
    if (!program_) {
        error = "scene shader: " + error;
        return false;
    }
    auto u = [&](const char* n) { return glGetUniformLocation(program_, n); };
    loc_ = {u("uModel"),   u("uViewProj"), u("uNormalMat"), u("uMode"),     u("uColor"),      u("uMasked"),
            u("uDamage"),  u("uFrozen"),   u("uBurning"),   u("uEmission"), u("uTile"),       u("uAngle"),
            u("uTime"),    u("uAmbient"),  u("uViewPos"),   u("uTex"),      u("uMaskTex"),    u("uLightCount"),
            u("uLightPos"), u("uLightColor")};
    glUseProgram(program_);
    glUniform1i(loc_.tex, 0);
    glUniform1i(loc_.maskTex, 1);
    textures_ = std::make_unique<TextureCache>(world_.assets());

    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    glGenBuffers(1, &dynIbo_);
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo_);
    const auto stride = static_cast<GLsizei>(sizeof(DynVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(DynVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(DynVertex, rgba)));
    glBindVertexArray(0);
    return true;
}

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
    glBindVertexArray(0);
    return meshes_.emplace(&mesh, g).first->second;
}

GLuint SceneRenderer::FontTexture() {
    if (fontTex_) return fontTex_;
    const TextFont* f = TextFont::Get();
    glGenTextures(1, &fontTex_);
    if (f) TextureCache::UploadAlpha(fontTex_, TextFont::kSize, TextFont::kSize, f->bitmap().data());
    return fontTex_;
}

void SceneRenderer::Render(int width, int height) {
    drawCalls_ = 0;
    RenderSystem& rs = RenderSystem::Of(world_);
    order_.clear();
    for (Camera* c : rs.cameras())
        if (c->isActiveAndEnabled()) order_.push_back(c);
    // Equal depths keep the order cameras were enabled in. (std::stable_sort would allocate.)
    for (size_t i = 1; i < order_.size(); ++i)
        for (size_t j = i; j > 0 && order_[j]->depth < order_[j - 1]->depth; --j) std::swap(order_[j], order_[j - 1]);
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
    glDepthMask(GL_TRUE);
}

void SceneRenderer::SetLights(const Vec3& viewPos) {
    RenderSystem& rs = RenderSystem::Of(world_);
    Vec4 pos[8], col[8];
    int n = 0;
    // Directional lights first, then point lights, at most eight.
    for (int pass = 0; pass < 2; ++pass)
        for (Light* l : rs.lights()) {
            if (n == 8) break;
            if (!l->isActiveAndEnabled()) continue;
            bool dir = l->type == LightType::Directional;
            if (dir != (pass == 0)) continue;
            Vec3 p = dir ? l->transform().forward() : l->transform().position();
            pos[n] = Vec4(p, dir ? 0.0f : 1.0f);
            col[n] = Vec4(l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, l->range);
            ++n;
        }
    if (n == 0) {
        // A scene without lights still shows its shapes: a soft light from above and behind.
        pos[0] = Vec4(math::Normalized(Vec3(0.3f, -1.0f, 0.5f)), 0);
        col[0] = Vec4(0.8f, 0.8f, 0.78f, 0);
        n = 1;
    }
    glUniform1i(loc_.lightCount, n);
    glUniform4fv(loc_.lightPos, n, &pos[0].x);
    glUniform4fv(loc_.lightColor, n, &col[0].x);
    glUniform3f(loc_.ambient, rs.ambient.r, rs.ambient.g, rs.ambient.b);
    glUniform3f(loc_.viewPos, viewPos.x, viewPos.y, viewPos.z);
}

void SceneRenderer::DrawCamera(Camera& cam, int width, int height) {
    Vec4 px = cam.PixelRect({static_cast<float>(width), static_cast<float>(height)});
    auto x = static_cast<GLint>(std::lround(px.x)), y = static_cast<GLint>(std::lround(px.y));
    auto w = static_cast<GLsizei>(std::lround(px.x + px.z)) - x, h = static_cast<GLsizei>(std::lround(px.y + px.w)) - y;
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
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

    glUseProgram(program_);
    glUniformMatrix4fv(loc_.viewProj, 1, GL_FALSE, &vp[0][0]);
    glUniform1f(loc_.time, world_.time().time);
    SetLights(eye);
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
    dyn_.Clear();
    for (Renderer* r : RenderSystem::Of(world_).renderers()) {
        if (!r->isActiveAndEnabled() || !cam.SeesLayer(r->gameObject().layer())) continue;
        if (r->kind() == RenderKind::Mesh) {
            const Mesh* mesh = static_cast<MeshRenderer*>(r)->sharedMesh();
            if (!mesh) continue;
            if (r->materials.empty()) r->material();  // a mesh given no material draws plain white
            const Mat4& model = r->transform().localToWorld();
            // Off-screen meshes cost a draw call each on software GL: test their bounding sphere.
            Vec3 centre = Vec3(model * Vec4((mesh->boundsMin + mesh->boundsMax) * 0.5f, 1));
            float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
            if (!SphereVisible(planes, centre, glm::length(mesh->boundsMax - mesh->boundsMin) * 0.5f * scale)) continue;
            const GpuMesh& g = Upload(*mesh);
            for (size_t s = 0; s < mesh->subMeshes.size(); ++s) {
                const Material& mat = r->materials[std::min(s, r->materials.size() - 1)];
                const auto& sub = mesh->subMeshes[s];
                bool opaque = EffectiveBlend(mat) == Blend::Opaque;
                auto& list = opaque ? opaque_ : blended_;
                list.push_back({&mat, &g, &model, 0, sub.firstIndex, sub.indexCount,
                                math::SqrMagnitude(Vec3(model[3]) - eye), static_cast<uint32_t>(list.size())});
            }
        } else {
            uint32_t first = static_cast<uint32_t>(dyn_.indices.size());
            Vec3 sortPoint = r->transform().position();
            if (!r->BuildGeometry(dyn_, view, sortPoint)) continue;
            auto count = static_cast<uint32_t>(dyn_.indices.size()) - first;
            if (count == 0) continue;
            GLuint tex = r->kind() == RenderKind::Text ? FontTexture() : 0;
            blended_.push_back({&r->material(0), nullptr, nullptr, tex, first, count, math::SqrMagnitude(sortPoint - eye),
                                static_cast<uint32_t>(blended_.size())});
        }
    }
    // Opaque meshes near to far, so hidden fragments fail the depth test before shading.
    std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.sequence < b.sequence;
    });
    for (const DrawItem& item : opaque_) Draw(item);
    if (!dyn_.indices.empty()) {
        // Buffers grow to the largest frame and are then refilled in place.
        size_t vb = dyn_.vertices.size() * sizeof(DynVertex), ib = dyn_.indices.size() * sizeof(uint32_t);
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
    std::sort(blended_.begin(), blended_.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.sequence < b.sequence;
    });
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (const DrawItem& item : blended_) {
        Blend b = EffectiveBlend(*item.material);
        if (b == Blend::Add)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else if (b == Blend::Alpha)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_ONE, GL_ZERO);
        if (item.mesh)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        Draw(item);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void SceneRenderer::Draw(const DrawItem& item) {
    const Material& m = *item.material;
    const auto& n = Material::Names();
    const Mat4& model = item.model ? *item.model : identity_[0];
    glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix4fv(loc_.model, 1, GL_FALSE, &model[0][0]);
    glUniformMatrix3fv(loc_.normalMat, 1, GL_FALSE, &normalMat[0][0]);
    glUniform1i(loc_.mode, ModeOf(m.shader()));
    Vec4 color = Mul(Mul(m.color().vec(), m.GetColor(n.baseColor)), m.GetColor(n.tintColor));
    glUniform4fv(loc_.color, 1, &color.x);
    Vec4 masked = m.HasProperty(n.maskedColorA) ? m.GetColor(n.maskedColorA).vec() : Vec4(1, 1, 1, 0);
    glUniform4fv(loc_.masked, 1, &masked.x);
    glUniform1f(loc_.damage, m.GetFloat(n.damageFX));
    glUniform1f(loc_.frozen, m.GetFloat(n.frozenMix));
    glUniform1f(loc_.burning, m.GetFloat(n.burningMix));
    Vec3 emission(0);
    if (m.HasProperty(n.emissionColor)) {
        Color e = m.GetColor(n.emissionColor);
        float f = m.HasProperty(n.emissionFactor) ? m.GetFloat(n.emissionFactor) : 1.0f;
        emission = Vec3(e.r, e.g, e.b) * f;
    }
    glUniform3f(loc_.emission, emission.x, emission.y, emission.z);
    glUniform1f(loc_.tile, m.HasProperty(n.tile) ? m.GetFloat(n.tile) : 1.0f);
    glUniform1f(loc_.angle, m.HasProperty(n.angle) ? m.GetFloat(n.angle) : 180.0f);
    glActiveTexture(GL_TEXTURE1);
    const std::string& mask = m.GetTexture(n.maskTex);
    glBindTexture(GL_TEXTURE_2D, mask.empty() ? textures_->white() : textures_->Get(mask));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, item.texture ? item.texture : textures_->Get(m.GetTexture(n.mainTex)));
    glBindVertexArray(item.mesh ? item.mesh->vao : dynVao_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(item.firstIndex) * sizeof(uint32_t)));
    ++drawCalls_;
}

}  // namespace rescate

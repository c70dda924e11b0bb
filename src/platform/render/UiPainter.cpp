/*
 * Uploads the UI system's vertex and index lists to two streaming buffers and draws them command
 * by command, each with its own texture. Init must succeed before Paint, which relies on the
 * program, buffers and vertex layout made there. Paint sets the GL state it needs and leaves
 * scissor, depth test, culling and blending off. Without the UI header, Paint draws nothing.
 */
#include "platform/render/UiPainter.h"

#include <algorithm>
#include <cstddef>

#include "platform/render/GlShaders.h"
#include "platform/render/TextureCache.h"

#if __has_include("platform/ui/UiSystem.h")
#include "platform/ui/Fonts.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/UiSystem.h"
#include "platform/core/World.h"
#define RESCATE_HAVE_UI 1
#endif

namespace rescate {

UiPainter::UiPainter(World& world, TextureCache& textures) : world_(world), textures_(textures) {}

UiPainter::~UiPainter() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (atlas_) glDeleteTextures(1, &atlas_);
    if (program_) glDeleteProgram(program_);
}

bool UiPainter::Init(std::string& error) {
    program_ = gl::BuildProgram(gl::kUiVertex, gl::kUiFragment, error);
    if (!program_) {
        error = "UI shader: " + error;
        return false;
    }
    screenLoc_ = glGetUniformLocation(program_, "uScreen");
    // glUniform1i acts on the program in use; unit 0 matches the GL_TEXTURE0 that Paint selects.
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glGenTextures(1, &atlas_);
#ifdef RESCATE_HAVE_UI
    // The vertex array records the attribute layout and the index buffer binding, so Paint only
    // has to bind vao_ to restore both.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(ui::UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ui::UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ui::UiVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ui::UiVertex, rgba)));
    glBindVertexArray(0);
#endif
    return true;
}

void UiPainter::Paint(int width, int height) {
#ifdef RESCATE_HAVE_UI
    auto* ui = world_.system<ui::UiSystem>();
    if (!ui) return;
    const ui::UiDrawList& list = ui->drawList();
    if (list.cmds.empty() || list.indices.empty()) return;
    const ui::FontAtlas& atlas = ui::Fonts::Atlas();
    // The atlas is uploaded only when its version changes. One with too few alpha bytes for its
    // size is passed over without recording the version, so the next Paint tries again.
    if (atlas.version != atlasVersion_ && atlas.width > 0 && atlas.height > 0 &&
        atlas.alpha.size() >= static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height)) {
        TextureCache::UploadAlpha(atlas_, atlas.width, atlas.height, atlas.alpha.data());
        atlasVersion_ = atlas.version;
    }
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 leaves 0.5 + 0.5 *
    // 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screenLoc_, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(vao_);
    size_t vb = list.vertices.size() * sizeof(ui::UiVertex), ib = list.indices.size() * sizeof(uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Grows to at least double, so a slowly growing UI rarely reallocates: 1000 bytes that must
    // hold 1200 become 2000. The old contents need no copy, as the whole list is uploaded each
    // time.
    if (vb > vboSize_) {
        vboSize_ = std::max(vb, vboSize_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboSize_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), list.vertices.data());
    if (ib > iboSize_) {
        iboSize_ = std::max(ib, iboSize_ * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(iboSize_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), list.indices.data());
    glActiveTexture(GL_TEXTURE0);
    const auto total = static_cast<uint32_t>(list.indices.size());
    // The range test subtracts instead of adding, so it cannot wrap: of 90 indices, 40 from 60
    // exceed the 30 left and are skipped.
    for (const ui::UiDrawCmd& c : list.cmds) {
        // A command that reaches past the index list is a bug upstream: skip it, never read past.
        if (c.indexCount == 0 || c.firstIndex > total || c.indexCount > total - c.firstIndex) continue;
        GLuint tex = c.texture == ui::kWhiteTexture  ? textures_.white()
                     : c.texture == ui::kFontTexture ? atlas_
                                                     : textures_.Get(ui::Sprites::Path(c.texture));
        glBindTexture(GL_TEXTURE_2D, tex);
        // With an index buffer bound, the last argument is a byte offset: firstIndex 6 gives 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
#else
    (void)width;
    (void)height;
    (void)world_;
#endif
}

}  // namespace rescate

/*
 * Maps asset paths to OpenGL textures, loading each on its first request and returning the stored
 * name afterwards. An empty path or a failed load yields a shared 1x1 white texture, so callers
 * need no check before binding. Construction, destruction and uploads need a current context.
 */
#include "platform/render/TextureCache.h"

#include <stb_image.h>

#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"

namespace rescate {

TextureCache::TextureCache(const AssetDatabase& assets) : assets_(assets) {
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const unsigned char px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

TextureCache::~TextureCache() {
    // Failed paths are stored as white_, which is deleted once, after the loop.
    for (auto& [path, tex] : byPath_)
        if (tex != white_) glDeleteTextures(1, &tex);
    glDeleteTextures(1, &white_);
}

GLuint TextureCache::Get(const std::string& path) {
    if (path.empty()) return white_;
    auto it = byPath_.find(path);
    if (it != byPath_.end()) return it->second;
    GLuint tex = white_;
    std::string file = assets_.Resolve(path);
    int w = 0, h = 0, n = 0;
    unsigned char* data = file.empty() ? nullptr : stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!data) {
        Log::Error("texture " + path + ": " + (file.empty() ? "not inside the asset folder" : "cannot be read"));
    } else {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        stbi_image_free(data);
    }
    // Failures are stored too, so a bad path is logged once and not tried again.
    byPath_.emplace(path, tex);
    return tex;
}

// Fills a texture the caller owns: it is not entered in byPath_, so the destructor leaves it
// alone.
void TextureCache::UploadAlpha(GLuint tex, int width, int height, const unsigned char* alpha) {
    glBindTexture(GL_TEXTURE_2D, tex);
    // Rows are packed at one byte per pixel; with the default alignment of 4, a width of 5 would
    // be read as 8 bytes a row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Samples read as white with the stored byte as alpha.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace rescate

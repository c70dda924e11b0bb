#pragma once
// GPU textures by asset path, loaded once with stb_image; a missing or unsafe path reads as
// plain white after one error line. Lives as long as the GL context.
#include <string>
#include <unordered_map>

#include <epoxy/gl.h>

namespace rescate {

class AssetDatabase;

class TextureCache {
public:
    explicit TextureCache(const AssetDatabase& assets);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    GLuint white() const { return white_; }
    GLuint Get(const std::string& path);
    // An alpha-only texture sampled as (1, 1, 1, a); re-uploaded by the owner when it changes.
    static void UploadAlpha(GLuint tex, int width, int height, const unsigned char* alpha);

private:
    const AssetDatabase& assets_;
    GLuint white_ = 0;
    std::unordered_map<std::string, GLuint> byPath_;
};

}  // namespace rescate

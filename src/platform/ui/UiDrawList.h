#pragma once
// What the UI hands the renderer each frame: one list of textured, coloured triangles in
// screen pixels, drawn in order over the 3D scene with alpha blending.
//
// Coordinates: pixels, origin at the bottom-left of the window, y up.
// Texture coordinates: (0, 0) is the first stored row's first texel (the top-left of an image
// file as stb_image loads it, the top-left of the font atlas), v grows downward.
// Colours: rgba packed 0xAABBGGRR (red in the low byte), straight (not premultiplied) alpha;
// the texel is multiplied by the vertex colour. The font atlas is alpha only: its texel is
// (1, 1, 1, alpha).
#include <cstdint>
#include <vector>

namespace rescate::ui {

struct UiVertex {
    float x, y, u, v;
    uint32_t rgba;
};

// texture 0 = plain white, 1 = the font atlas (ui::Fonts::Atlas()), others = sprite textures
// whose file path is ui::Sprites::Path(texture).
struct UiDrawCmd {
    uint32_t texture;
    uint32_t firstIndex, indexCount;
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiDrawCmd> cmds;
};

// One channel of coverage, row 0 first; upload again whenever `version` changes.
struct FontAtlas {
    int width, height;
    std::vector<uint8_t> alpha;
    uint64_t version;
};

inline constexpr uint32_t kWhiteTexture = 0;
inline constexpr uint32_t kFontTexture = 1;

}  // namespace rescate::ui

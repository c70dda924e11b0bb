/*
 * Appends quads to a shared draw list as four vertices and six indices each, and groups them into
 * draw commands by texture.
 */
#include "platform/ui/UiMeshBuilder.h"

namespace rescate::ui {

void UiMeshBuilder::Clear() {
    // clear() keeps the vectors' capacity, so later frames can reuse the memory.
    list_.vertices.clear();
    list_.indices.clear();
    list_.cmds.clear();
}

void UiMeshBuilder::Quad(uint32_t texture, const UiRect& r, Vec2 uvTopLeft, Vec2 uvBottomRight, uint32_t rgba) {
    Quad(texture, r.min.x, r.min.y, r.max.x, r.max.y, uvTopLeft.x, uvTopLeft.y, uvBottomRight.x, uvBottomRight.y, rgba);
}

void UiMeshBuilder::Quad(uint32_t texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                         float v1, uint32_t rgba) {
    auto base = static_cast<uint32_t>(list_.vertices.size());
    // v0 is the top edge (y1), v1 the bottom edge (y0).
    list_.vertices.push_back({x0, y0, u0, v1, rgba});
    list_.vertices.push_back({x1, y0, u1, v1, rgba});
    list_.vertices.push_back({x1, y1, u1, v0, rgba});
    list_.vertices.push_back({x0, y1, u0, v0, rgba});
    auto first = static_cast<uint32_t>(list_.indices.size());
    // Two triangles sharing the diagonal from (x0, y0) to (x1, y1); the second quad of a list gets
    // 4, 5, 6, 4, 6, 7.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list_.indices.push_back(base + i);
    // Only the last command can grow, since commands draw in order: white, font, white stays three
    // commands.
    if (!list_.cmds.empty() && list_.cmds.back().texture == texture)
        list_.cmds.back().indexCount += 6;
    else
        list_.cmds.push_back({texture, first, 6});
}

}  // namespace rescate::ui

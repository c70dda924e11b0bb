#pragma once
// Sprite textures of the UI by id: the draw list names textures by id, the renderer loads the
// file behind each id. Paths are as written in data, relative to the asset root.
#include <cstdint>
#include <string>
#include <string_view>

namespace rescate::ui {

class Sprites {
public:
    // The id of a sprite path (2 and up), registered on first use; 0 (plain white, with one
    // warning) for an empty path or one that is absolute or climbs out of the asset root.
    static uint32_t Id(std::string_view path);
    // The path behind an id; empty for 0, 1 and unknown ids.
    static const std::string& Path(uint32_t id);
    static uint32_t count();  // ids handed out so far, plus the two built-in ones
};

}  // namespace rescate::ui

#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rescate {

// Writes a frame read back from GL (RGBA, bottom row first) as the image format `path`'s
// extension names: .png, .jpg/.jpeg (quality 92), .bmp or .tga. False with a message otherwise.
bool WriteScreenshot(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                     std::string& error);

}  // namespace rescate

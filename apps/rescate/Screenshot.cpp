/*
 * Turns a bottom-up RGBA frame into a top-down RGB copy and has stb_image_write save it in the
 * format the extension picks. Nothing is written when the size or the extension is refused.
 */
#include "Screenshot.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <stb_image_write.h>

namespace rescate {

bool WriteScreenshot(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                     std::string& error) {
    // The exact size test keeps the row copies below inside the buffer. Widening before
    // multiplying avoids int overflow.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no frame to save";
        return false;
    }
    std::string ext = std::filesystem::path(path).extension().string();
    // Lowercased so "shot.PNG" works too.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // Image files go top row first; a screenshot is opaque, so the formats without alpha lose nothing.
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    std::vector<uint8_t> rgb(w * h * 3);
    for (size_t y = 0; y < h; ++y) {
        // Flips the rows: with h = 3, output row 0 reads source row 2.
        const uint8_t* src = rgba.data() + (h - 1 - y) * w * 4;
        uint8_t* dst = rgb.data() + y * w * 3;
        for (size_t x = 0; x < w; ++x) std::copy_n(src + x * 4, 3, dst + x * 3);
    }
    int ok = 0;
    if (ext == ".png")
        ok = stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3);
    else if (ext == ".jpg" || ext == ".jpeg")
        ok = stbi_write_jpg(path.c_str(), width, height, 3, rgb.data(), 92);
    else if (ext == ".bmp")
        ok = stbi_write_bmp(path.c_str(), width, height, 3, rgb.data());
    else if (ext == ".tga")
        ok = stbi_write_tga(path.c_str(), width, height, 3, rgb.data());
    else {
        error = path + ": name a .png, .jpg, .bmp or .tga file";
        return false;
    }
    // The stb writers return 0 on failure.
    if (!ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace rescate

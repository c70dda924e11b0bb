#pragma once
// What the libFuzzer harnesses share: a scratch asset folder that links in the real assets/
// (so a fuzzed scene or template can name the game's templates, settings and animators) and
// has a folder of its own, fuzz/, for the file under test. The log stays quiet and short.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"

namespace rescate::fuzz {

inline const std::string& ScratchAssets() {
    // Kept for the whole process: the clean-up at exit still reads it.
    static const std::string* root = new std::string([] {
        namespace fs = std::filesystem;
        const char* tmp = std::getenv("TMPDIR");
        fs::path dir = fs::path(tmp && *tmp ? tmp : "/tmp") / ("rescate-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "fuzz");
        for (const auto& e : fs::directory_iterator(fs::path(RESCATE_SOURCE_DIR) / "assets"))
            fs::create_symlink(e.path(), dir / e.path().filename());
        Log::SetEcho(false);
        Log::SetCaptureLimit(64);
        return dir.string();
    }());
    static const bool cleanUp = std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(*root, ec);  // removes the links, never what they point at
    }) == 0;
    (void)cleanUp;
    return *root;
}

// Writes the input as `fuzz/<name>` under the scratch folder; returns the path relative to it.
inline std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    std::string rel = "fuzz/" + name;
    std::ofstream(ScratchAssets() + "/" + rel, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Log::ClearCapture();
    return rel;
}

}  // namespace rescate::fuzz

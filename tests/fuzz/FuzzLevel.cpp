// A level source as the build and F9 compile it: the tile map, the entity list and its
// objectives, with the game's templates checked against the real asset folder.
#include <sys/stat.h>

#include <string>

#include "levels/LevelCompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rescate;
    static const levels::LevelOptions options = [] {
        levels::LevelOptions o;
        o.assetExists = [](const std::string& rel) {
            struct stat st{};
            return stat((std::string(RESCATE_SOURCE_DIR) + "/assets/" + rel).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        };
        return o;
    }();
    const std::string source(reinterpret_cast<const char*>(data), size);
    levels::CompiledLevel level = levels::CompileLevel(source, "fuzz.level", options);
    // A compile that succeeds gives the same bytes again; a failing one says where.
    if (level.ok && levels::CompileLevel(source, "fuzz.level", options).bytes != level.bytes) __builtin_trap();
    if (!level.ok && (level.error.line < 1 || level.error.column < 1 || level.error.message.empty())) __builtin_trap();
    return 0;
}

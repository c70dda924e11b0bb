// rescate-level SOURCE OUTPUT [ASSET_FOLDER]: compiles a level source into a scene file; with
// the asset folder, every template it names must exist there.
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>

#include "levels/LevelCompiler.h"

// Reads the whole source into memory, compiles it, and opens the output only after CompileLevel
// succeeds, so a level that is refused never truncates an existing scene file. Exit code 2 means
// wrong usage, 1 a failed read, compile or write.
int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: rescate-level SOURCE OUTPUT [ASSET_FOLDER]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot read the level source\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    rescate::levels::LevelOptions options;
    if (argc == 4) {
        std::string assets = argv[3];
        // The folder is captured by value because the function is called after this block's
        // variable is gone.
        options.assetExists = [assets](const std::string& rel) {
            struct stat st{};
            return stat((assets + "/" + rel).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        };
    }
    rescate::levels::CompiledLevel level = rescate::levels::CompileLevel(text.str(), argv[1], options);
    if (!level.ok) {
        std::cerr << level.error.Text() << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << level.bytes;
    // Flushing here brings out a late write error while it can still change the exit code.
    if (!out.flush()) {
        std::cerr << argv[2] << ": cannot write the scene\n";
        return 1;
    }
    return 0;
}

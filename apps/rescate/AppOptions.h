#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rescate {

struct AppOptions {
    bool headless = false;
    bool bot = false;
    bool demo = false;
    bool fullscreen = false;
    bool help = false;
    std::string scene;  // empty: the first scene of the build list
    int frames = -1;
    float seconds = -1;
    uint64_t seed = 1;
    std::string input;
    std::string store;
    std::string report;
    std::string screenshot;
    std::vector<std::string> watch;
    int width = 1280;
    int height = 720;
    bool screenGiven = false;  // --screen was on the command line
};

// False with a message on a bad command line.
bool ParseArgs(int argc, char** argv, AppOptions& out, std::string& error);
const char* Usage();

}  // namespace rescate

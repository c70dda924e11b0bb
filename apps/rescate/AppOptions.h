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
    bool verbose = false;         // the console shows per-spawn and per-swap chatter too
    bool headlessFallback = false;  // no display: run headless instead of failing
    std::string scene;  // empty: the first scene of the build list
    int frames = -1;
    float seconds = -1;
    uint64_t seed = 1;
    bool seedGiven = false;
    std::string input;
    std::string store;
    std::string report;
    std::string screenshot;
    std::string record;  // writes the seed, the scene and each frame's input here
    std::string replay;  // plays a recording back headless and checks its state hash
    std::vector<std::string> watch;
    int width = 1280;
    int height = 720;
    bool screenGiven = false;  // --screen was on the command line
    int threads = -1;          // --threads: threads the frame may use (0 every core); -1 not given
};

// False with a message on a bad command line.
bool ParseArgs(int argc, char** argv, AppOptions& out, std::string& error);
// False with a message when a file named on the command line cannot serve: an input or
// recording to read that is missing or not a file, an output that is a directory or whose
// folder does not exist. Checked before any world is made.
bool CheckPaths(const AppOptions& o, std::string& error);
// "OBJECT_PATH:Behaviour.field" split in three; false when it is not of that form.
bool SplitWatch(const std::string& watch, std::string& path, std::string& cls, std::string& field);
const char* Usage();

}  // namespace rescate

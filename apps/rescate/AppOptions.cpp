#include "AppOptions.h"

#include <cstdlib>
#include <string_view>

namespace rescate {

const char* Usage() {
    return "usage: rescate [--scene NAME] [--fullscreen] [--screen WxH]\n"
           "       rescate --headless [--scene NAME] [--frames N | --seconds S] [--seed N]\n"
           "               [--input FILE] [--bot] [--store FILE] [--report FILE]\n"
           "               [--watch OBJECT_PATH:Behaviour.field]...\n"
           "       rescate --screenshot FILE [--scene NAME] [--frames N]\n"
           "       rescate --headless --demo\n";
}

bool ParseArgs(int argc, char** argv, AppOptions& o, std::string& error) {
    auto number = [&](const char* text, long long lo, long long hi, long long& out) {
        char* end = nullptr;
        long long v = std::strtoll(text, &end, 10);
        if (!end || *end || v < lo || v > hi) return false;
        out = v;
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        long long n = 0;
        if (a == "--headless") o.headless = true;
        else if (a == "--bot") o.bot = true;
        else if (a == "--demo") o.demo = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--scene") { if (!value(v)) return false; o.scene = v; }
        else if (a == "--frames") {
            if (!value(v)) return false;
            if (!number(v, 0, 100000000, n)) { error = "--frames takes a whole number >= 0"; return false; }
            o.frames = static_cast<int>(n);
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            char* end = nullptr;
            float s = std::strtof(v, &end);
            if (!end || *end || !(s >= 0) || s > 1e7f) { error = "--seconds takes a number >= 0"; return false; }
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!number(v, 0, (1ll << 62), n)) { error = "--seed takes a whole number >= 0"; return false; }
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--input") { if (!value(v)) return false; o.input = v; }
        else if (a == "--store") { if (!value(v)) return false; o.store = v; }
        else if (a == "--report") { if (!value(v)) return false; o.report = v; }
        else if (a == "--screenshot") { if (!value(v)) return false; o.screenshot = v; }
        else if (a == "--watch") { if (!value(v)) return false; o.watch.emplace_back(v); }
        else if (a == "--screen") {
            if (!value(v)) return false;
            int w = 0, h = 0;
            if (std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 320 || h < 200 || w > 16384 || h > 16384) {
                error = "--screen takes WxH, e.g. 1280x720";
                return false;
            }
            o.width = w;
            o.height = h;
            o.screenGiven = true;
        } else {
            error = "unknown option " + std::string(a);
            return false;
        }
    }
    if (o.frames >= 0 && o.seconds >= 0) {
        error = "give --frames or --seconds, not both";
        return false;
    }
    return true;
}

}  // namespace rescate

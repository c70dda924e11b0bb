/*
 * Turns the command line into an AppOptions, then checks the files it names. ParseArgs walks the
 * words once, storing each option as it is read, and settles conflicts between options after the
 * loop, when the order they were given in no longer matters. CheckPaths works on the filled
 * options and looks at the disk without creating anything. Both stop at the first problem, put one
 * message in `error` and return false; options stored before a failure stay set, so a failed
 * result should not be used.
 */
#include "AppOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>

namespace rescate {

const char* Usage() {
    return "usage: rescate [--scene NAME] [--fullscreen] [--screen WxH] [--frames N | --seconds S]\n"
           "               [--record FILE] [--bot] [--headless-if-no-display]\n"
           "       rescate --headless [--scene NAME] [--frames N | --seconds S] [--seed N]\n"
           "               [--input FILE] [--bot] [--store FILE] [--report FILE] [--record FILE]\n"
           "               [--watch OBJECT_PATH:Behaviour.field]...\n"
           "       rescate --replay FILE [--report FILE] [--watch OBJECT_PATH:Behaviour.field]...\n"
           "       rescate --screenshot FILE.png|.jpg|.bmp|.tga [--scene NAME] [--frames N]\n"
           "       rescate --headless --demo\n"
           "       any run also takes --verbose (the console shows every line, chatter too)\n"
           "       and --threads N (threads the frame may use; 0: every core)\n";
}

// The last colon is the divider, so an object path may hold colons itself; the first dot after it
// ends the class. "Root/Gate:Door.open" gives "Root/Gate", "Door" and "open", while ":Door.open",
// "Gate:.open" and "Gate:Door." fail because one part is empty. The three outputs are written only
// on success.
bool SplitWatch(const std::string& watch, std::string& path, std::string& cls, std::string& field) {
    size_t colon = watch.rfind(':');
    size_t dot = colon == std::string::npos ? std::string::npos : watch.find('.', colon);
    if (colon == 0 || colon == std::string::npos || dot == std::string::npos || dot == colon + 1 ||
        dot + 1 == watch.size())
        return false;
    path = watch.substr(0, colon);
    cls = watch.substr(colon + 1, dot - colon - 1);
    field = watch.substr(dot + 1);
    return true;
}

bool ParseArgs(int argc, char** argv, AppOptions& o, std::string& error) {
    // Accepts a whole decimal number within lo..hi. `end == text` catches empty or wordy input and
    // `*end` catches a tail, as in "10x". A number too big for long long comes back from strtoll
    // as its limit, which lies beyond each `hi` used here, so it is refused too.
    auto number = [&](const char* text, long long lo, long long hi, long long& out) {
        char* end = nullptr;
        long long v = std::strtoll(text, &end, 10);
        if (!end || end == text || *end || v < lo || v > hi) return false;
        out = v;
        return true;
    };
    // Options that take one value: a second one is more likely a slip than a wish.
    std::set<std::string_view> seen;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // insert() reports false in `second` for a word already in the set. --watch is left out
        // because it may be repeated, each use adding one entry. The views point into argv, so no
        // text is copied.
        if (a != "--watch" && !seen.insert(a).second) {
            error = std::string(a) + " is given twice";
            return false;
        }
        // Steps `i` past the value so that the loop does not read it as an option. The word is
        // taken as it stands, even with a leading dash: "--frames -5" reaches the range check and
        // is refused there.
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // Like `value`, but refuses an empty name, because an empty string in AppOptions means the
        // option was not given.
        auto path = [&](std::string& out) {
            const char* v = nullptr;
            if (!value(v)) return false;
            if (!*v) {
                error = std::string(a) + " needs a file name";
                return false;
            }
            out = v;
            return true;
        };
        const char* v = nullptr;
        long long n = 0;
        if (a == "--headless") o.headless = true;
        else if (a == "--bot") o.bot = true;
        else if (a == "--demo") o.demo = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--headless-if-no-display") o.headlessFallback = true;
        else if (a == "--scene") { if (!value(v)) return false; o.scene = v; }
        else if (a == "--frames") {
            if (!value(v)) return false;
            if (!number(v, 0, 100000000, n)) { error = "--frames takes a whole number >= 0"; return false; }
            o.frames = static_cast<int>(n);
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            char* end = nullptr;
            float s = std::strtof(v, &end);
            // Written as !(s >= 0) so that NaN, which strtof accepts, is refused: each comparison
            // with NaN is false. Infinity fails the upper limit.
            if (!end || end == v || *end || !(s >= 0) || s > 1e6f) {
                error = "--seconds takes a number from 0 to 1000000";
                return false;
            }
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!number(v, 0, (1ll << 62), n)) { error = "--seed takes a whole number >= 0"; return false; }
            o.seed = static_cast<uint64_t>(n);
            o.seedGiven = true;
        } else if (a == "--threads") {
            if (!value(v)) return false;
            if (!number(v, 0, 256, n)) { error = "--threads takes a whole number from 0 to 256"; return false; }
            o.threads = static_cast<int>(n);
        } else if (a == "--input") { if (!path(o.input)) return false; }
        else if (a == "--store") { if (!path(o.store)) return false; }
        else if (a == "--report") { if (!path(o.report)) return false; }
        else if (a == "--screenshot") { if (!path(o.screenshot)) return false; }
        else if (a == "--record") { if (!path(o.record)) return false; }
        else if (a == "--replay") { if (!path(o.replay)) return false; }
        else if (a == "--watch") {
            if (!value(v)) return false;
            // The parts are thrown away; the split only proves the form here, and the whole text
            // is kept in `watch`.
            std::string p, c, f;
            if (!SplitWatch(v, p, c, f)) {
                error = "--watch " + std::string(v) + ": expected OBJECT_PATH:Behaviour.field";
                return false;
            }
            o.watch.emplace_back(v);
        } else if (a == "--screen") {
            if (!value(v)) return false;
            int w = 0, h = 0;
            char tail = 0;
            // The extra %c detects trailing text: "1280x720" fills two fields, "1280x720p" fills
            // three and "1280x" just one, so only exactly two will do. The size must lie within
            // 320x200 and 16384x16384.
            if (std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 320 || h < 200 || w > 16384 || h > 16384) {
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
    // Both start at -1 for "not given", so 0 counts as given and "--frames 0 --seconds 5" is
    // refused.
    if (o.frames >= 0 && o.seconds >= 0) {
        error = "give --frames or --seconds, not both";
        return false;
    }
    if (!o.replay.empty()) {
        // The recording fixes everything that shapes the run.
        for (const char* fixed : {"--scene", "--seed", "--input", "--bot", "--demo", "--frames", "--seconds", "--store",
                                  "--record", "--screenshot", "--fullscreen", "--screen"})
            if (seen.count(fixed)) {
                error = std::string("--replay takes the run from the recording; drop ") + fixed;
                return false;
            }
        // Set only after the list above, which already refuses --screenshot; the renderer check
        // below therefore never meets a replay.
        o.headless = true;
    }
    if (!o.screenshot.empty()) {
        if (o.headless) {
            error = "--screenshot needs the renderer; drop --headless";
            return false;
        }
        std::string ext = std::filesystem::path(o.screenshot).extension().string();
        // Lower case first, so "shot.PNG" passes. The lambda takes unsigned char because tolower
        // is undefined for negative values, which a plain char can hold.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".bmp" && ext != ".tga") {
            error = "--screenshot " + o.screenshot + ": name a .png, .jpg, .bmp or .tga file";
            return false;
        }
    }
    return true;
}

// Clashes between names are looked for first, then the files to read, then those to write. Options
// left empty are skipped throughout.
bool CheckPaths(const AppOptions& o, std::string& error) {
    namespace fs = std::filesystem;
    // Shared by the lambdas to pick the filesystem overloads that report errors here instead of
    // throwing; its value is never read.
    std::error_code ec;
    auto readable = [&](const char* option, const std::string& p) {
        if (p.empty()) return true;
        fs::file_status s = fs::status(p, ec);
        if (!fs::exists(s)) error = std::string(option) + " " + p + ": no such file";
        else if (fs::is_directory(s)) error = std::string(option) + " " + p + ": is a folder, not a file";
        else if (!fs::is_regular_file(s)) error = std::string(option) + " " + p + ": not a regular file";
        else return true;
        return false;
    };
    auto writable = [&](const char* option, const std::string& p) {
        if (p.empty()) return true;
        fs::path path(p);
        if (fs::is_directory(path, ec)) {
            error = std::string(option) + " " + p + ": is a folder, not a file";
            return false;
        }
        // A bare name such as "out.json" has an empty parent, meaning the current folder, so there
        // is nothing to look up.
        fs::path dir = path.parent_path();
        if (!dir.empty() && !fs::is_directory(dir, ec)) {
            error = std::string(option) + " " + p + ": the folder " + dir.string() + " does not exist";
            return false;
        }
        return true;
    };
    // An output may not overwrite a file the run reads.
    auto same = [&](const std::string& a, const std::string& b) {
        // Equal text catches a clash even when neither file exists yet; equivalent() catches two
        // spellings or links of one existing file, such as "a.json" and "./a.json". It yields
        // false when it cannot compare them.
        return !a.empty() && !b.empty() && (a == b || fs::equivalent(a, b, ec));
    };
    const std::string* outs[] = {&o.report, &o.record, &o.screenshot};
    for (const std::string* out : outs) {
        for (const std::string* in : {&o.input, &o.replay, &o.store})
            if (same(*out, *in)) {
                error = *out + " is named both to read and to write";
                return false;
            }
        for (const std::string* other : outs)
            if (other != out && same(*out, *other)) {
                error = *out + " is named for two outputs";
                return false;
            }
    }
    // && stops at the first failure, so `error` keeps the message of that one file.
    return readable("--input", o.input) && readable("--replay", o.replay) && writable("--report", o.report) &&
           writable("--record", o.record) && writable("--screenshot", o.screenshot) && writable("--store", o.store);
}

}  // namespace rescate

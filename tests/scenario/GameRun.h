#pragma once
// The game run as a player would start it, headless: its report, and the log lines it kept in
// order, for tests that check what happened and in which order.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempAssets.h"

namespace rescate::test {

struct GameRun {
    int exitCode = -1;
    std::string command;
    nlohmann::json report;
    std::vector<std::string> lines;

    // The index of the first log line that reads exactly `text`, or -1.
    int At(const std::string& text) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text) return static_cast<int>(i);
        return -1;
    }
};

// `args` follow `rescate --headless --report <file>`; the console output goes to a file in `dir`.
inline GameRun RunGame(const TempAssets& dir, const std::string& args) {
    GameRun run;
    const std::string report = dir.Path("r.json");
    run.command = std::string(RESCATE_BIN_DIR) + "/rescate --headless --report " + report + " " + args + " > " +
                  dir.Path("out.txt") + " 2>&1";
    run.exitCode = std::system(run.command.c_str());
    std::ifstream in(report);
    if (!in) return run;
    run.report = nlohmann::json::parse(in, nullptr, false);
    if (run.report.is_object() && run.report.contains("log"))
        for (auto& l : run.report["log"]) run.lines.push_back(l["text"].get<std::string>());
    return run;
}

}  // namespace rescate::test

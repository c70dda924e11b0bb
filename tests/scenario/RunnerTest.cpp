// The runner as a user meets it: where it finds its files once installed, and what it does
// when there is no display for its window.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempAssets.h"

namespace rescate::test {
namespace {
namespace fs = std::filesystem;

struct Ran {
    int rc = -1;
    std::string out;
};

Ran Shell(const std::string& cmd, const TempAssets& dir) {
    const std::string out = dir.Path("shell.out");
    int status = std::system((cmd + " > " + out + " 2>&1").c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// Installed to a prefix of its own and started from elsewhere, the game plays from the files
// beside it, not from the tree it was built in; RESCATE_ASSETS still wins.
TEST(Runner, AnInstalledGamePlaysFromItsOwnFilesWhereverItIsStarted) {
    TempAssets dir;
    const std::string prefix = dir.Path("prefix");
    Ran install = Shell(std::string(RESCATE_CMAKE) + " --install " + RESCATE_BIN_DIR + " --prefix " + prefix, dir);
    ASSERT_EQ(install.rc, 0) << install.out;
    const fs::path share = fs::path(prefix) / "share";
    for (const fs::path& p : {share / "rescate/assets/build.json", share / "rescate/sounds/explosion.wav",
                              share / "applications/rescate.desktop", share / "icons/hicolor/256x256/apps/rescate.png"})
        EXPECT_TRUE(fs::is_regular_file(p)) << p;
    fs::create_directories(dir.Path("elsewhere"));
    const std::string installedAssets = (share / "rescate/assets").string();
    const std::string sourceAssets = std::string(RESCATE_SOURCE_DIR) + "/assets";
    struct Case {
        const char* name;
        std::string env;
        std::string assets;
    } cases[] = {
        {"its own files", "env -u RESCATE_ASSETS", installedAssets},
        {"RESCATE_ASSETS overrides", "env RESCATE_ASSETS=" + sourceAssets, sourceAssets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = dir.Path("report.json");
        fs::remove(report);
        Ran run = Shell("cd " + dir.Path("elsewhere") + " && " + c.env + " " + prefix +
                            "/bin/rescate --headless --demo --frames 240 --report " + report,
                        dir);
        ASSERT_EQ(run.rc, 0) << run.out;
        EXPECT_NE(run.out.find("Headless demo: the autopilot plays Arena"), std::string::npos) << run.out;
        std::ifstream in(report);
        ASSERT_TRUE(in) << run.out;
        nlohmann::json r = nlohmann::json::parse(in);
        EXPECT_EQ(r["assets"], c.assets);
        EXPECT_EQ(r["scene"], "Arena");
        EXPECT_EQ(r["frames"], 240);
        EXPECT_EQ(r["outcome"]["result"], "still running");
    }
}

// The Debian package, installed with dpkg into a root of its own, plays the same way and
// brings its menu entry and icon.
TEST(Runner, TheDebianPackageInstallsAndPlays) {
    if (std::system("command -v dpkg > /dev/null 2>&1") != 0) GTEST_SKIP() << "no dpkg here";
    TempAssets dir;
    Ran pack = Shell(std::string(RESCATE_CPACK) + " -G DEB --config " + RESCATE_BIN_DIR + "/CPackConfig.cmake -B " + dir.Path("pack"), dir);
    ASSERT_EQ(pack.rc, 0) << pack.out;
    std::string deb;
    for (const auto& e : fs::directory_iterator(dir.Path("pack")))
        if (e.path().extension() == ".deb") deb = e.path().string();
    ASSERT_FALSE(deb.empty()) << pack.out;
    const std::string root = dir.Path("root");
    fs::create_directories(root + "/var/lib/dpkg/info");
    fs::create_directories(root + "/var/lib/dpkg/updates");
    std::ofstream(root + "/var/lib/dpkg/status").close();
    // The libraries it depends on are the machine's, not the empty root's.
    Ran install = Shell("dpkg --root=" + root + " --force-depends --force-script-chrootless -i " + deb, dir);
    ASSERT_EQ(install.rc, 0) << install.out;
    for (const char* p : {"/usr/share/applications/rescate.desktop", "/usr/share/icons/hicolor/256x256/apps/rescate.png"})
        EXPECT_TRUE(fs::is_regular_file(root + p)) << p;
    Ran run = Shell("cd / && env -u RESCATE_ASSETS " + root + "/usr/bin/rescate --headless --demo --frames 120 --report " +
                        dir.Path("r.json"),
                    dir);
    ASSERT_EQ(run.rc, 0) << run.out;
    std::ifstream in(dir.Path("r.json"));
    EXPECT_EQ(nlohmann::json::parse(in)["assets"], root + "/usr/share/rescate/assets");
}

nlohmann::json Report(const std::string& args, const TempAssets& dir) {
    const std::string report = dir.Path("report.json");
    fs::remove(report);
    Ran run = Shell(std::string(RESCATE_BIN_DIR) + "/rescate --headless --store " + dir.Path("s.db") + " --report " + report +
                        " " + args,
                    dir);
    EXPECT_EQ(run.rc, 0) << args << "\n" << run.out;
    std::ifstream in(report);
    return in ? nlohmann::json::parse(in) : nlohmann::json();
}

// The report says how the run ended, what it loaded and how long its frames took.
TEST(Runner, TheReportSaysHowTheRunEnded) {
    TempAssets dir;
    const std::string scripts = std::string(RESCATE_SOURCE_DIR) + "/tests/scenario/scripts/";
    struct Case {
        std::string args;
        nlohmann::json outcome;  // the fields the outcome must have
    } cases[] = {
        // Firing in the open wakes every patrol; the player does not last.
        {"--scene Arena --frames 1200 --input " + scripts + "fire_from_cover.json",
         {{"result", "game over"}, {"reason", "player 1 died"}, {"scene", "Arena"}}},
        {"--scene Yard --bot --frames 2400", {{"result", "level complete"}, {"scene", "Yard"}}},
        {"--scene Sandbox --frames 60", {{"result", "still running"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        nlohmann::json r = Report(c.args, dir);
        ASSERT_TRUE(r.is_object());
        for (auto& [field, value] : c.outcome.items()) EXPECT_EQ(r["outcome"][field], value) << r["outcome"];
        EXPECT_EQ(r["scenes"], nlohmann::json::array({r["scene"]}));
        const auto& t = r["frameTime"];
        EXPECT_EQ(t["frames"], r["frames"]);
        EXPECT_GT(t["meanMs"].get<double>(), 0);
        EXPECT_LE(t["meanMs"].get<double>(), t["worstMs"].get<double>());
        EXPECT_LE(t["p99Ms"].get<double>(), t["worstMs"].get<double>());
    }
}

// A watch of the player's position follows a scripted walk east and stops with it.
TEST(Runner, AWatchOfATransformFollowsAScriptedWalk) {
    TempAssets dir;
    dir.Write("walk.json", R"({"events": [{"frame": 10, "axes": {"Horizontal": 1}}, {"frame": 70, "axes": {"Horizontal": 0}}]})");
    const std::string watch = "Soldier(Clone):Transform.position";
    std::vector<double> x;
    for (int frames : {10, 40, 70, 100}) {
        nlohmann::json r = Report("--scene Arena --frames " + std::to_string(frames) + " --input " + dir.Path("walk.json") +
                                      " --watch '" + watch + "' --watch 'Soldier(Clone)#1:Transform.scale'",
                                  dir);
        ASSERT_TRUE(r.is_object());
        ASSERT_TRUE(r["watch"][watch].is_array()) << r["watch"];
        x.push_back(r["watch"][watch][0].get<double>());
        EXPECT_EQ(r["watch"]["Soldier(Clone)#1:Transform.scale"], nlohmann::json::array({1.0, 1.0, 1.0}));
    }
    EXPECT_GT(x[1], x[0] + 0.5);
    EXPECT_GT(x[2], x[1] + 0.5);
    EXPECT_NEAR(x[3], x[2], 0.5);  // it slides to a stop, no further
}

// A window with nobody to see it fails at once, unless the user asked for a headless run then.
TEST(Runner, AWindowRunWithNoDisplayFailsAtOnceOrRunsHeadlessWhenAsked) {
    TempAssets dir;
    const std::string bin = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 ") + RESCATE_BIN_DIR +
                            "/rescate --store " + dir.Path("s.db") + " --scene Sandbox ";
    struct Case {
        std::string args;
        int rc;
        std::string says;
    } cases[] = {
        {"", 4, "rescate: no display to open a window on"},
        {"--screenshot " + dir.Path("shot.png"), 4, "rescate: no display to open a window on"},
        {"--headless-if-no-display --frames 30", 0, "rescate: no display: running headless as asked"},
    };
    for (const Case& c : cases) {
        Ran run = Shell(bin + c.args, dir);
        EXPECT_EQ(run.rc, c.rc) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
    }
}

}  // namespace
}  // namespace rescate::test

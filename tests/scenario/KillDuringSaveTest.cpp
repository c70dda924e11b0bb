// The game process killed (SIGKILL) at random moments of play and of saving, again and again on
// one store: what the game said it saved must still be there, and the store must always open.
//
// The game plays Arena with the autopilot under a completion button that pays the mission
// reward and restarts the level; a scripted click presses it every few frames, so experience
// and money only grow. The game logs "Saved progress: EXP=.. dinero=.." once a reward is on
// disk; the lines read from its output up to the kill are what it acknowledged.
//
// RESCATE_KILLS sets the number of kills (200 by default, about 35 s; fewer for a quick look)
// and RESCATE_KILL_SEED the seed of the kill times.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/store/Store.h"
#include "support/TempAssets.h"

namespace rescate::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Values = std::map<std::string, int64_t>;

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// The real assets, with a "Training" scene added: Arena plus the completion button.
void MakeAssets(const TempAssets& dir) {
    fs::path real = fs::path(RESCATE_SOURCE_DIR) / "assets";
    fs::path root = dir.Path("assets");
    fs::create_directories(root / "scenes");
    for (const auto& e : fs::directory_iterator(real))
        if (e.path().filename() != "scenes" && e.path().filename() != "build.json")
            fs::create_symlink(e.path(), root / e.path().filename());
    for (const auto& e : fs::directory_iterator(real / "scenes"))
        fs::create_symlink(e.path(), root / "scenes" / e.path().filename());

    nlohmann::json scene = nlohmann::json::parse(std::ifstream(real / "scenes" / "Arena.json"));
    scene["objects"].push_back({{"name", "Completion"}, {"behaviours", {{{"type", "LoadCharacter"}}}}});
    nlohmann::json button = {
        {"name", "Complete"},
        {"behaviours",
         {{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {0, 0}},
           {"anchoredPosition", {0, 0}}, {"sizeDelta", {120, 80}}},
          {{"type", "Image"}, {"color", {1, 1, 1, 1}}},
          {{"type", "Button"},
           {"onClick",
            {{{"target", "Completion"}, {"method", "addexperiencie"}},
             {{"target", "Completion"}, {"method", "restartScene"}}}}}}}};
    scene["objects"].push_back({{"name", "CompletionScreen"},
                                {"behaviours",
                                 {{{"type", "Canvas"}, {"referenceResolution", {1280, 720}},
                                   {"matchWidthOrHeight", 0.5}, {"sortOrder", 90}}}},
                                {"children", {button}}});
    // The link to the game's own Training must go first: writing through it would overwrite it.
    fs::remove(root / "scenes" / "Training.json");
    std::ofstream(root / "scenes" / "Training.json") << scene.dump();
    std::ofstream(root / "build.json") << R"({"scenes": ["Training"]})";

    // Far more clicks than a run lives for: every run ends by the kill.
    // On the button at the bottom left (scripts count the mouse from the top left).
    nlohmann::json events = nlohmann::json::array({{{"frame", 1}, {"mouse", {40, 679}}}});
    for (int f = 5; f < 5 + 6 * 5000; f += 6) {
        events.push_back({{"frame", f}, {"keys", {{"mouse 0", true}}}});
        events.push_back({{"frame", f + 1}, {"keys", {{"mouse 0", false}}}});
    }
    std::ofstream(dir.Path("clicks.json")) << nlohmann::json{{"events", events}}.dump();
}

// The values of a "Saved progress: KEY=VALUE ..." line.
bool ParseSaved(const std::string& line, Values& out) {
    static const std::string head = "Saved progress: ";
    size_t at = line.find(head);
    if (at == std::string::npos) return false;
    std::istringstream in(line.substr(at + head.size()));
    std::string pair;
    while (in >> pair) {
        size_t eq = pair.find('=');
        if (eq == std::string::npos) return false;
        out[pair.substr(0, eq)] = std::stoll(pair.substr(eq + 1));
    }
    return true;
}

struct GameRun {
    std::string output;
    Values acknowledged;  // the last acknowledged values of this run
    int saves = 0;        // acknowledged saves seen
    bool exitedByItself = false;
    int status = 0;
};

// Starts the game on `store`; kills it `after` from the start, or, when `afterSaves` > 0, `after`
// past its afterSaves-th acknowledged save.
GameRun PlayAndKill(const TempAssets& dir, const std::string& store, Clock::duration after, int afterSaves) {
    GameRun run;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) {
        ADD_FAILURE() << "pipe";
        return run;
    }
    std::string exe = std::string(RESCATE_BIN_DIR) + "/rescate", assets = dir.Path("assets"), clicks = dir.Path("clicks.json");
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeFd[1], 1);
        dup2(pipeFd[1], 2);
        close(pipeFd[0]);
        close(pipeFd[1]);
        setenv("RESCATE_ASSETS", assets.c_str(), 1);
        execl(exe.c_str(), exe.c_str(), "--headless", "--bot", "--scene", "Training", "--store", store.c_str(), "--input",
              clicks.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFd[1]);
    if (child < 0) {
        close(pipeFd[0]);
        ADD_FAILURE() << "fork";
        return run;
    }
    fcntl(pipeFd[0], F_SETFL, O_NONBLOCK);
    std::string pending;
    auto consume = [&](const char* data, ssize_t n) {
        pending.append(data, static_cast<size_t>(n));
        run.output.append(data, static_cast<size_t>(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
            Values v;
            if (ParseSaved(pending.substr(0, nl), v)) {
                run.acknowledged = v;
                ++run.saves;
            }
        }
    };
    Clock::time_point deadline = afterSaves > 0 ? Clock::time_point::max() : Clock::now() + after;
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(20);
    char buf[4096];
    bool open = true;
    while (open) {
        Clock::time_point now = Clock::now();
        if (now >= deadline || now >= giveUp) break;
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(deadline, giveUp) - now).count();
        pollfd p{pipeFd[0], POLLIN, 0};
        poll(&p, 1, static_cast<int>(std::max<long long>(wait, 0)));
        for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) != 0;) {
            if (n < 0) break;
            int before = run.saves;
            consume(buf, n);
            if (afterSaves > 0 && before < afterSaves && run.saves >= afterSaves) deadline = Clock::now() + after;
        }
        if (p.revents & (POLLHUP | POLLERR)) open = false;
    }
    if (!open) run.exitedByItself = true;
    kill(child, SIGKILL);
    waitpid(child, &run.status, 0);
    // What the game wrote before it died is still in the pipe; it counts.
    fcntl(pipeFd[0], F_SETFL, 0);
    for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;) consume(buf, n);
    close(pipeFd[0]);
    if (!(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)) run.exitedByItself = true;
    return run;
}

TEST(KillDuringSave, AcknowledgedProgressSurvivesAndTheStoreAlwaysOpens) {
    const int kills = EnvInt("RESCATE_KILLS", 200);
    const unsigned seed = static_cast<unsigned>(EnvInt("RESCATE_KILL_SEED", 20));
    TempAssets dir;
    MakeAssets(dir);
    const std::string store = dir.Path("progress.db");
    std::mt19937 random(seed);

    Values acknowledged;  // the highest acknowledged value of each key over all the runs
    int64_t skew = 0;
    int done = 0, saves = 0, checked = 0, midWrite = 0, failures = 0;
    for (int k = 0; k < kills && failures < 5; ++k, ++done) {
        // Half the kills fall anywhere in start-up, loading, play and saving; half soon after a
        // save, where the next one is likely on its way to disk.
        bool byTime = k % 2 == 0;
        auto after = byTime ? std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400000)(random))
                            : std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random));
        int afterSaves = byTime ? 0 : std::uniform_int_distribution<int>(1, 4)(random);
        GameRun run = PlayAndKill(dir, store, after, afterSaves);
        std::string where = "kill " + std::to_string(k + 1) + " (seed " + std::to_string(seed) + ")";
        bool failed = false;
        auto fail = [&](const std::string& what) {
            ADD_FAILURE() << where << ": " << what << "\n--- game output ---\n" << run.output.substr(0, 4000);
            failed = true;
        };
        if (run.exitedByItself) fail("the game ended before it was killed, status " + std::to_string(run.status));
        saves += run.saves;
        for (const auto& [key, value] : run.acknowledged) acknowledged[key] = std::max(acknowledged[key], value);

        // The check opens a copy of the files as the kill left them, so that the next run of
        // the game meets any interrupted write itself and must roll it back on its own.
        if (!fs::exists(store)) {
            // Killed before the game had made the store.
            if (!acknowledged.empty()) fail("the store is gone");
            if (failed) ++failures;
            continue;
        }
        const std::string copy = dir.Path("check.db");
        fs::remove(copy);
        fs::remove(copy + "-journal");
        fs::copy_file(store, copy);
        if (fs::exists(store + "-journal")) {
            fs::copy_file(store + "-journal", copy + "-journal");
            ++midWrite;
        }
        Values found;
        {
            Store s;
            s.SetBusyTimeout(5000);
            StoreOpenResult opened = s.Open(copy);
            if (opened.status != StoreStatus::Opened) {
                fail("the store did not open cleanly: " + opened.message);
            } else {
                for (const auto& [key, value] : s.All()) found[key] = value;
            }
        }
        for (const auto& e : fs::directory_iterator(dir.root()))
            if (e.path().filename().string().find(".unreadable") != std::string::npos)
                fail("the store was set aside as " + e.path().string());
        for (const auto& [key, value] : acknowledged) {
            ++checked;
            if (found[key] < value)
                fail("\"" + key + "\" holds " + std::to_string(found[key]) + ", below the acknowledged " + std::to_string(value));
        }
        // A reward is 50 experience and 10 money: a change of the ratio is a reward saved in
        // part. At most the one save in flight at the kill can be on disk without its log line.
        int64_t exp = found["EXP"], money = found["dinero"];
        if (exp - 5 * money != skew)
            fail("a torn reward: EXP " + std::to_string(exp) + " with dinero " + std::to_string(money));
        skew = exp - 5 * money;
        if (exp > acknowledged["EXP"] + 50)
            fail("EXP " + std::to_string(exp) + " is more than one reward past the acknowledged " +
                 std::to_string(acknowledged["EXP"]));
        if (exp > 0 && found["training"] != 1) fail("rewards were paid but the training is not marked done");
        if (failed) ++failures;
    }
    std::printf("KillDuringSave: %d kills (seed %u), %d acknowledged saves, %d acknowledged values checked, "
                "%d kills during a write, final EXP %lld, %d failing kills\n",
                done, seed, saves, checked, midWrite, static_cast<long long>(acknowledged["EXP"]), failures);
    EXPECT_EQ(failures, 0);
    // Kills that never met a save would prove nothing.
    EXPECT_GT(saves, done);
    EXPECT_GT(midWrite, 0);
}

}  // namespace
}  // namespace rescate::test

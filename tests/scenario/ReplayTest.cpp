// Recordings and replays: what a run read each frame comes back exactly, a scripted Arena
// fight replays to the same state hash, and a replay that differs or a damaged recording fails.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/input/Input.h"
#include "rescate/Replay.h"
#include "support/TempAssets.h"

namespace rescate::test {
namespace {

// rc keeps -1 when the command did not end by a normal exit, so it can't pass for one of the exit
// codes the tests expect. out holds stdout and stderr together.
struct GameRun {
    int rc = -1;
    std::string out;
};

// Blocks until the game has ended, then reads back what it wrote to "<name>.out" in dir. A second
// run with the same name in one directory overwrites the first one's output. The arguments pass
// through the shell unquoted, so a path with a space in it would be split.
GameRun Game(const std::string& args, const TempAssets& dir, const std::string& name) {
    std::string outFile = dir.Path(name + ".out");
    std::string cmd = std::string(RESCATE_BIN_DIR) + "/rescate " + args + " > " + outFile + " 2>&1";
    int status = std::system(cmd.c_str());
    GameRun r;
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(outFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.out = ss.str();
    return r;
}

// A file that can't be opened gives a null value instead of an error, so callers must check for
// it; text that isn't JSON makes parse throw.
nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return in ? nlohmann::json::parse(in) : nlohmann::json();
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Takes hand-made device states through the whole round trip: InputRecorder writes them to disk,
// LoadRecording reads them back and InputPlayer feeds them to an Input, whose state must equal the
// original on every frame.
TEST(Replay, EveryKindOfDeviceInputComesBackFrameByFrame) {
    TempAssets dir;
    // Each frame starts as a copy of the one before, so just the fields set below it change. Frame
    // 0 stays at the defaults.
    std::vector<DeviceState> frames(8);
    frames[1].keys[static_cast<size_t>(Key::W)] = true;
    frames[1].mousePosition = {640.25f, 359.5f};
    frames[2] = frames[1];
    frames[2].mouseDelta = {3.125f, -1};
    frames[2].scroll = -2;
    frames[2].pads[1].connected = true;
    // Values such as 0.1 and -0.73 have no exact binary form and are compared for equality below,
    // so the recording must keep enough digits to restore the same float.
    frames[2].pads[1].axes = {0.1f, -0.73f, 0, 1, 0.5f, 0};
    frames[2].pads[1].buttons[static_cast<size_t>(PadButton::A)] = true;
    frames[2].pads[1].buttons[static_cast<size_t>(PadButton::DpadRight)] = true;
    frames[3] = frames[2];
    // The delta and the scroll return to zero while keys and pad stay held: a player that let the
    // old values linger would fail here.
    frames[3].mouseDelta = {0, 0};
    frames[3].scroll = 0;
    frames[3].touches = {{7, {100, 200}, 0}, {9, {1000, 50}, 0}};
    frames[4] = frames[3];
    // Touch 7 moves and changes phase while touch 9 changes phase alone, so a phase change without
    // movement has to be recorded too.
    frames[4].touches = {{7, {110, 205.5f}, 1}, {9, {1000, 50}, 2}};
    frames[4].screenSize = {1920, 1080};
    frames[5] = frames[4];
    frames[5].touches = {};
    frames[5].keys[static_cast<size_t>(Key::W)] = false;
    frames[5].keys[static_cast<size_t>(Key::Mouse0)] = true;
    frames[6] = frames[5];
    // The pad goes back to its defaults, so its held buttons and axes must be cleared along with
    // the connection.
    frames[6].pads[1] = {};
    frames[7] = frames[6];  // nothing changes: no line is written
    const bool mousePresent[] = {false, true, true, true, true, true, false, false};

    InputRecorder rec;
    std::string error;
    RunStart start;
    start.scene = "Sandbox";
    ASSERT_TRUE(rec.Open(dir.Path("r.rec"), start, error)) << error;
    for (size_t i = 0; i < frames.size(); ++i) rec.Capture(static_cast<int>(i), frames[i], mousePresent[i]);
    ASSERT_TRUE(rec.Finish(static_cast<int>(frames.size()), "0123456789abcdef", error)) << error;

    Recording r;
    ASSERT_TRUE(LoadRecording(dir.Path("r.rec"), r, error)) << error;
    // The count is the one given to Finish, not the number of stored entries: 8 frames here, with
    // entries for frames 1 to 6 alone.
    EXPECT_EQ(r.frameCount, 8);
    EXPECT_EQ(r.stateHash, "0123456789abcdef");
    EXPECT_EQ(r.start.scene, "Sandbox");
    EXPECT_EQ(r.frames.size(), 6u);  // frame 0 and 7 change nothing
    Input input;
    InputPlayer player(r);
    // One Input goes through all the frames in order. Frame 7 has no entry, so it passes only if
    // the state left by frame 6 still holds.
    for (size_t i = 0; i < frames.size(); ++i) {
        player.Apply(static_cast<int>(i), input);
        const DeviceState& got = input.devices();
        const DeviceState& want = frames[i];
        EXPECT_EQ(got.keys, want.keys) << i;
        EXPECT_EQ(got.mousePosition, want.mousePosition) << i;
        EXPECT_EQ(got.mouseDelta, want.mouseDelta) << i;
        EXPECT_EQ(got.scroll, want.scroll) << i;
        EXPECT_EQ(got.screenSize, want.screenSize) << i;
        EXPECT_EQ(input.mousePresent(), mousePresent[i]) << i;
        for (size_t p = 0; p < want.pads.size(); ++p) {
            EXPECT_EQ(got.pads[p].connected, want.pads[p].connected) << i;
            EXPECT_EQ(got.pads[p].axes, want.pads[p].axes) << i;
            EXPECT_EQ(got.pads[p].buttons, want.pads[p].buttons) << i;
        }
        // Stops the test on a different count, since the loop below indexes got.touches by the
        // size of the expected list.
        ASSERT_EQ(got.touches.size(), want.touches.size()) << i;
        for (size_t t = 0; t < want.touches.size(); ++t) {
            EXPECT_EQ(got.touches[t].id, want.touches[t].id) << i;
            EXPECT_EQ(got.touches[t].position, want.touches[t].position) << i;
            EXPECT_EQ(got.touches[t].phase, want.touches[t].phase) << i;
        }
    }
}

// The soldier fires from cover for ten seconds; the shots wake the patrols, who come to fight.
TEST(Replay, AScriptedArenaFightReplaysToTheRecordedState) {
    TempAssets dir;
    const std::string script = std::string(RESCATE_SOURCE_DIR) + "/tests/scenario/scripts/fire_from_cover.json";
    const std::string run = "--headless --scene Arena --seed 4 --frames 600 ";
    GameRun a = Game(run + "--input " + script + " --record " + dir.Path("a.rec") + " --report " + dir.Path("a.json"), dir, "a");
    ASSERT_EQ(a.rc, 0) << a.out;
    // The replay is given no scene, seed, length or script; the checks on frames and scene below
    // show that they come from the recording.
    GameRun b = Game("--replay " + dir.Path("a.rec") + " --report " + dir.Path("b.json"), dir, "b");
    ASSERT_EQ(b.rc, 0) << b.out;
    EXPECT_NE(b.out.find("matched the recorded state hash"), std::string::npos) << b.out;
    nlohmann::json ra = ReadJson(dir.Path("a.json")), rb = ReadJson(dir.Path("b.json"));
    // Two missing reports would both give a null hash, and the comparison below would then pass.
    ASSERT_TRUE(ra.is_object() && rb.is_object());
    EXPECT_EQ(rb["frames"], 600);
    EXPECT_EQ(rb["scene"], "Arena");
    EXPECT_EQ(rb["stateHash"], ra["stateHash"]);
    EXPECT_EQ(rb["replay"]["recordedHash"], ra["stateHash"]);
    EXPECT_EQ(rb["replay"]["matched"], true);
    // The input mattered: without it the same seed ends elsewhere.
    GameRun c = Game(run + "--report " + dir.Path("c.json"), dir, "c");
    ASSERT_EQ(c.rc, 0) << c.out;
    EXPECT_NE(ReadJson(dir.Path("c.json"))["stateHash"], ra["stateHash"]);

    // A recording whose end no longer agrees with the run fails the replay, and says so.
    std::string text = ReadText(dir.Path("a.rec"));
    std::string hash = ra["stateHash"].get<std::string>();
    // Searches from the back because the hash to change is the one in the end line, which closes
    // the recording.
    size_t at = text.rfind(hash);
    ASSERT_NE(at, std::string::npos);
    // The replacement always differs from the real hash, even if that is sixteen zeros, and leaves
    // the rest of the recording as it was.
    text.replace(at, hash.size(), hash == "0000000000000000" ? "1111111111111111" : "0000000000000000");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game opens it.
    std::ofstream(dir.Path("bad.rec")) << text;
    GameRun d = Game("--replay " + dir.Path("bad.rec") + " --report " + dir.Path("d.json"), dir, "d");
    // Exit code 1 means the replay ran but ended in another state; a recording refused at loading
    // gives 2, as the next test expects. The report is still written.
    EXPECT_EQ(d.rc, 1) << d.out;
    EXPECT_NE(d.out.find("did not match"), std::string::npos) << d.out;
    EXPECT_EQ(ReadJson(dir.Path("d.json"))["replay"]["matched"], false);
}

TEST(Replay, ADamagedRecordingIsRefusedBeforeTheRun) {
    TempAssets dir;
    // The last case cuts the final 15 characters, "script": null}, to put in a script of its own,
    // so script must remain the last field and the spacing must stay as it is.
    const std::string head =
        R"({"recording": "rescate", "version": 1, "seed": 1, "scene": "Sandbox", "bot": false, "bindings": {}, "store": {}, "script": null})";
    const std::string end = R"({"end": true, "frames": 5, "stateHash": "0123456789abcdef"})";
    struct Case {
        std::string text, message;
    } cases[] = {
        {head + "\n", "line 2: expected an end line"},
        {"{}\n" + end + "\n", "line 1: expected a rescate recording"},
        {"not json\n", "line 1: expected a JSON document"},
        {head + "\n{\"f\": 3, \"k\": {\"nokey\": true}}\n" + end + "\n", "line 2: expected \"k\""},
        {head + "\n{\"f\": 3}\n{\"f\": 2}\n" + end + "\n", "line 3: expected \"f\""},
        {head + "\n{\"f\": 3, \"m\": [1e300, 0]}\n" + end + "\n", "line 2: expected \"m\""},
        {head + "\n{\"f\": 3, \"p\": [[9, true, [0,0,0,0,0,0], 0]]}\n" + end + "\n", "line 2: expected \"p\""},
        {head + "\n{\"f\": 9}\n" + end + "\n", "line 3: expected an end after the last recorded frame"},
        {head + "\n" + end + "\n{\"f\": 1}\n", "line 3: expected nothing after the end line"},
        {head.substr(0, head.size() - 15) + R"("script": {"events": [{"frame": -4}]}})" "\n" + end + "\n", "the input script"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string file = dir.Path("r" + std::to_string(i) + ".rec");
        std::ofstream(file) << cases[i].text;
        GameRun r = Game("--replay " + file, dir, "r" + std::to_string(i));
        EXPECT_EQ(r.rc, 2) << i << ": " << r.out;
        EXPECT_NE(r.out.find(cases[i].message), std::string::npos) << i << ": " << r.out;
        EXPECT_EQ(r.out.find("Ran "), std::string::npos) << i << ": the run started";
    }
}

}  // namespace
}  // namespace rescate::test

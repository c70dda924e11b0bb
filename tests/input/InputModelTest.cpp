/*
 * Drives the input model without a window or real devices, by writing device state directly or by
 * playing a script, and reads the named axes and buttons back. Values are set first and BeginFrame
 * then takes them over, so each check describes the frame begun last. The tests cover smoothing,
 * dead zones, press and release edges, scripted pointers and touches, and the messages for bad
 * files. Most of them share one small map, in which an axis name may have several entries.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "support/TempAssets.h"

namespace rescate::test {
namespace {

// "Horizontal" stands here twice, for keys and for pad 1. The numbers after "joy" and "joystick"
// count from 1, while the pads array in the tests counts from 0.
const char* kMap = R"({"axes": [
  {"name": "Horizontal", "positive": "d", "negative": "a", "gravity": 3, "sensitivity": 3, "snap": true},
  {"name": "Horizontal", "type": "joystick", "axis": 0, "joy": 1, "dead": 0.19, "sensitivity": 1},
  {"name": "Horizontal2", "type": "joystick", "axis": 0, "joy": 2, "dead": 0.19, "sensitivity": 1},
  {"name": "Fire", "positive": "mouse 0", "altPositive": "joystick 1 button 0"}
]})";

TEST(InputModel, KeysSmoothTowardTheTargetWhileRawJumps) {
    Input in;
    ASSERT_TRUE(in.LoadMap(nlohmann::json::parse(kMap), "input.json"));
    in.devices().keys[static_cast<size_t>(Key::D)] = true;
    in.BeginFrame(0, 0.1f);
    EXPECT_FLOAT_EQ(in.GetAxisRaw("Horizontal"), 1.0f);
    // Sensitivity 3 times 0.1 s gives a step of 0.3.
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.3f, 1e-5f);
    for (int i = 1; i < 5; ++i) in.BeginFrame(i, 0.1f);
    // Five steps of 0.3 would make 1.5; the value is held at 1.
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.0f);
    // Snap: the opposite key drops the value to zero before it moves on.
    in.devices().keys[static_cast<size_t>(Key::D)] = false;
    in.devices().keys[static_cast<size_t>(Key::A)] = true;
    in.BeginFrame(5, 0.1f);
    // One step from zero. Without the snap the value would have come down from 1 to only 0.7.
    EXPECT_NEAR(in.GetAxis("Horizontal"), -0.3f, 1e-5f);
    in.devices().keys[static_cast<size_t>(Key::A)] = false;
    in.BeginFrame(6, 0.05f);
    // Gravity 3 times 0.05 s takes 0.15 off the 0.3.
    EXPECT_NEAR(in.GetAxis("Horizontal"), -0.15f, 1e-5f);  // gravity back toward 0
}

TEST(InputModel, PadsFeedTheirOwnPlayersNamesWithADeadZone) {
    Input in;
    ASSERT_TRUE(in.LoadMap(nlohmann::json::parse(kMap), "input.json"));
    auto& pads = in.devices().pads;
    // Index 1 is the pad that the map calls joystick 2.
    pads[1].connected = true;
    pads[1].axes[0] = 0.5f;
    in.BeginFrame(0, 1 / 60.0f);
    // Past the dead zone the value comes through unscaled; stretching the range above 0.19 would
    // turn 0.5 into about 0.38.
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal2"), 0.5f);
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.0f);
    pads[1].axes[0] = 0.1f;  // inside the dead zone
    in.BeginFrame(1, 1 / 60.0f);
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal2"), 0.0f);
}

TEST(InputModel, ButtonsAreDownForOneFrameThenHeldThenUp) {
    Input in;
    ASSERT_TRUE(in.LoadMap(nlohmann::json::parse(kMap), "input.json"));
    // A reference into the device state, so the assignments below act as the button going down and
    // up.
    auto& mouse = in.devices().keys[static_cast<size_t>(Key::Mouse0)];
    mouse = true;
    in.BeginFrame(0, 0.016f);
    EXPECT_TRUE(in.GetButtonDown("Fire"));
    EXPECT_TRUE(in.GetButton("Fire"));
    in.BeginFrame(1, 0.016f);
    // Down compares with the frame before, so a button that stays pressed reports it once.
    EXPECT_FALSE(in.GetButtonDown("Fire"));
    EXPECT_TRUE(in.GetButton("Fire"));
    mouse = false;
    in.BeginFrame(2, 0.016f);
    EXPECT_TRUE(in.GetButtonUp("Fire"));
    EXPECT_FALSE(in.GetButton("Fire"));
}

TEST(InputModel, APressHeldBackAfterAMenuCountsAgainOnlyOnceReleased) {
    Input in;
    ASSERT_TRUE(in.LoadMap(nlohmann::json::parse(kMap), "input.json"));
    auto& pad = in.devices().pads[0];
    pad.connected = true;
    pad.buttons[static_cast<size_t>(PadButton::A)] = true;  // the press that closed the menu
    in.BeginFrame(0, 0.1f);
    ASSERT_TRUE(in.GetButtonDown("Fire"));
    // Called after the press has already been seen, so it has to hide a button that is down in the
    // current frame as well as in later ones.
    in.HoldUntilReleased();
    EXPECT_FALSE(in.GetButtonUp("Fire")) << "later readers in the same frame see no release";
    for (int f = 1; f < 4; ++f) {
        in.BeginFrame(f, 0.1f);
        EXPECT_FALSE(in.GetButton("Fire")) << f;
        EXPECT_FALSE(in.GetButtonUp("Fire")) << "no release either: " << f;
    }
    EXPECT_TRUE(in.GetPadButton(1, PadButton::A)) << "the menus still see the pad as it is";
    // Letting go only arms the button again. The game saw no press during the hold, so it gets no
    // release either.
    pad.buttons[static_cast<size_t>(PadButton::A)] = false;
    in.BeginFrame(4, 0.1f);
    EXPECT_FALSE(in.GetButtonUp("Fire"));
    pad.buttons[static_cast<size_t>(PadButton::A)] = true;
    in.BeginFrame(5, 0.1f);
    EXPECT_TRUE(in.GetButtonDown("Fire")) << "a new press counts";
}

TEST(InputModel, ScriptedValuesHoldUntilChanged) {
    // Declared before the Input that is given its address, and so destroyed after it.
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(script.Load(nlohmann::json::parse(R"({"events": [
        {"frame": 2, "axes": {"Horizontal": 0.5}, "buttons": {"Fire": true}, "keys": {"r": true}},
        {"frame": 4, "buttons": {"Fire": false}, "keys": {"r": false}}]})"),
                            "s.json", error))
        << error;
    Input in;
    ASSERT_TRUE(in.LoadMap(nlohmann::json::parse(kMap), "input.json"));
    in.SetScript(&script);
    std::vector<bool> fire, down, r;
    // Frame 2 presses and frame 4 releases. Frame 3 has no event and keeps the values of frame 2,
    // so Fire is held in frames 2 and 3 but goes down in frame 2 alone.
    for (int f = 0; f < 6; ++f) {
        in.BeginFrame(f, 1 / 60.0f);
        fire.push_back(in.GetButton("Fire"));
        down.push_back(in.GetButtonDown("Fire"));
        r.push_back(in.GetKey(Key::R));
    }
    EXPECT_EQ(fire, (std::vector<bool>{false, false, true, true, false, false}));
    EXPECT_EQ(down, (std::vector<bool>{false, false, true, false, false, false}));
    EXPECT_EQ(r, (std::vector<bool>{false, false, true, true, false, false}));
    // A scripted half push is read as given: not smoothed.
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.5f);
}

// A script names pixels as the window does, from the top left; the frame counts y from the bottom.
TEST(InputModel, ScriptedPointerAndFingersCountFromTheTopLeft) {
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(script.Load(nlohmann::json::parse(R"({"events": [
        {"frame": 1, "mouse": [805, 299], "touches": [[100, 20], [1200, 700]]},
        {"frame": 2, "touches": [[110, 20], [1200, 700]]},
        {"frame": 3, "touches": [[110, 20]]},
        {"frame": 4, "touches": []}]})"),
                            "s.json", error))
        << error;
    // No map is loaded: pointer and touches are read without axis names.
    Input in;
    in.SetScript(&script);
    using T = DeviceState::Touch;
    // The phases in the table are 0 for a new touch, 1 for moved, 2 for resting and 3 for ended.
    struct Frame {
        std::vector<T> touches;  // id, position in frame pixels (y up), phase
    };
    // One entry per frame from 0. A script y of 20 becomes 720 - 1 - 20 = 699, and 700 becomes 19.
    // A finger missing from the next list stays one more frame at its last position with phase 3,
    // as the second does in frame 3, and is then gone.
    const Frame want[] = {
        {{}},
        {{{0, {100, 699}, 0}, {1, {1200, 19}, 0}}},
        {{{0, {110, 699}, 1}, {1, {1200, 19}, 2}}},
        {{{0, {110, 699}, 2}, {1, {1200, 19}, 3}}},
        {{{0, {110, 699}, 3}}},
        {{}},
    };
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        in.BeginFrame(f, 1 / 60.0f);
        // The script first places the mouse in frame 1; later events do not mention it, so the
        // position stays.
        if (f >= 1) {
            EXPECT_EQ(in.mousePosition(), Vec2(805, 720 - 1 - 299));
        }
        const auto& got = in.touches();
        // Stops the test on a wrong count, since the loop below uses one index for both lists.
        ASSERT_EQ(got.size(), want[f].touches.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, want[f].touches[i].id);
            EXPECT_EQ(got[i].position, want[f].touches[i].position);
            EXPECT_EQ(got[i].phase, want[f].touches[i].phase);
        }
    }
}

TEST(InputModel, BadMapsAndScriptsAreRefusedWithTheirPlace) {
    TempAssets dir;
    // A folder with a file's name, to check that a path that exists but cannot be read as a file
    // gets its own message.
    std::filesystem::create_directories(dir.Path("folder.json"));
    // The large numbers are chosen to catch silent narrowing. Cut to 32 bits, 4294967297 would
    // become 1 and 4294967296 would become 0, both within the accepted ranges. 1e300 and -1e39 fit
    // a double but not a float, and 2147483647 fits an int but lies above the frame limit.
    struct Case {
        bool script;       // else an input map
        std::string file;  // read from disk when text is empty
        std::string text;
        std::string message;
    } cases[] = {
        {false, "m.json", R"({"axes": [{"name": "X", "positive": "no such key"}]})", "m.json: axis 0: field 'positive'"},
        {false, "m.json", R"({"axes": [{"name": "X", "joy": 4294967297}]})", "m.json: axis 0: field 'joy': expected 0 (any) to 4"},
        {false, "m.json", R"({"axes": [{"name": "X", "type": "joystick", "axis": 4294967296}]})", "m.json: axis 0: field 'axis': expected 0..5"},
        {false, "m.json", R"({"axes": [{"name": "X", "snap": "yes"}]})", "m.json: axis 0: field 'snap': expected true or false"},
        {false, "m.json", R"({"axes": [{"name": "X", "type": 3}]})", "m.json: axis 0: field 'type'"},
        {false, "m.json", R"({"axes": [{"name": "X", "gravity": 1e300}]})", "m.json: axis 0: field 'gravity': expected a number within the float range"},
        {false, "huge.json", "", "huge.json: expected JSON: [json.exception.out_of_range.406]"},
        {false, "folder.json", "", "folder.json: is a directory, expected a file"},
        {true, "s.json", R"([{"frame": -1}])", "s.json: event 0: field 'frame': expected a frame number 0..1000000000, got -1"},
        {true, "s.json", R"([{"frame": 2147483647}])", "s.json: event 0: field 'frame': expected a frame number 0..1000000000, got 2147483647"},
        {true, "s.json", R"([{"frame": 0}, {"frame": 4294967297}])", "s.json: event 1: field 'frame'"},
        {true, "s.json", R"([{"frame": 0, "axes": {"Horizontal": -1e39}}])", "s.json: event 0: field 'axes.Horizontal'"},
        {true, "s.json", R"([{"frame": 0, "touches": [[1, 2], [3]]}])", "s.json: event 0: field 'touches.1': expected [x, y] in pixels"},
        {true, "huge.json", "", "huge.json: expected JSON: [json.exception.out_of_range.406]"},
        {true, "folder.json", "", "folder.json: is a directory, expected a file"},
    };
    // 1e400 is too large even for a double, so parsing it in the test would throw here; read from
    // disk, the error is the loader's to report.
    dir.Write("huge.json", R"({"axes": [], "events": [{"frame": 1e400}]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + c.text);
        // Map errors arrive in the log, so lines from the case before have to go for the count of
        // one below to hold.
        Log::ClearCapture();
        std::string error;
        if (c.script) {
            ScriptedInput s;
            // A script hands its error back through the string, while a map reports through the
            // log; both end up in error for the shared check.
            bool ok = c.text.empty() ? s.LoadFile(dir.Path(c.file), error) : s.Load(nlohmann::json::parse(c.text), c.file, error);
            EXPECT_FALSE(ok);
        } else {
            Input in;
            EXPECT_FALSE(c.text.empty() ? in.LoadMapFile(dir.Path(c.file)) : in.LoadMap(nlohmann::json::parse(c.text), c.file));
            ASSERT_EQ(Log::Lines().size(), 1u);
            error = Log::Lines()[0].text;
        }
        // The table holds only the part of the message that matters, so a search is used instead
        // of a comparison.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace rescate::test

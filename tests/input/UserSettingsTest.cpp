/*
 * Checks that user settings load from JSON, save back, override the input map and find their
 * default path. Most tests use a fixture that gives each one its own temporary folder; they write
 * JSON there, call Load or Save, then compare fields and count captured log lines. The log capture
 * is static state, so it has to be cleared before a test, or a case within one, counts its lines.
 * The input tests push key and stick states through an Input filled from assets/input.json. The
 * path test has no fixture and restores the environment variables it changes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/UserSettings.h"

namespace rescate::test {
namespace {
namespace fs = std::filesystem;

class Settings : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name, so tests running at the same time in
    // separate processes do not share files.
    void SetUp() override {
        Log::ClearCapture();
        dir = fs::temp_directory_path() /
              ("rescate-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id would upset the tests that
        // count directory entries.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "settings.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // text is on disk before Load runs.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    size_t SettingsLines() const { return Log::CountContaining("Settings:"); }

    fs::path dir;
    std::string path;
};

// Compares with a freshly built UserSettings instead of literal numbers, so changing a default
// needs no edit here.
void ExpectDefaults(const UserSettings& s) {
    UserSettings d;
    EXPECT_EQ(s.width, d.width);
    EXPECT_EQ(s.height, d.height);
    EXPECT_EQ(s.fullscreen, d.fullscreen);
    EXPECT_EQ(s.masterVolume, d.masterVolume);
    EXPECT_EQ(s.effectsVolume, d.effectsVolume);
    EXPECT_EQ(s.musicVolume, d.musicVolume);
    EXPECT_TRUE(s.bindings.empty());
}

TEST_F(Settings, MissingOrBrokenFileGivesDefaultsWithOneLogLine) {
    // The huge resolution probes narrowing: 4294967496 is 2^32 + 200, so cutting it to 32 bits
    // would give a believable 200, and 18446744073709551615 would turn into -1. 1e400 is beyond
    // the range of a double.
    const char* cases[] = {
        nullptr,  // no file at all
        "",
        "{\"resolution\": [1920, 10",
        "[1, 2, 3]",
        "\"fullscreen\"",
        "{\"resolution\": \"big\", \"fullscreen\": 1, \"volumes\": {\"master\": 7, \"music\": \"loud\"},"
        " \"bindings\": {\"Roll\": {\"positive\": \"no such key\"}, \"Fire\": 3}}",
        "{\"resolution\": [100000, -5], \"volumes\": []}",
        "{\"volumes\": {\"master\": 1e400}}",
        "{\"resolution\": [18446744073709551615, 4294967496]}",
        "/",  // a directory where the file should be
    };
    for (const char* text : cases) {
        // A null pointer cannot become a std::string, so the missing-file case needs its own
        // label.
        SCOPED_TRACE(text ? text : "(missing)");
        Log::ClearCapture();
        // The previous case may have left a file or a directory at this path; remove_all handles
        // both, and also a path that does not exist.
        fs::remove_all(path);
        if (text && std::string(text) == "/")
            fs::create_directories(path);
        else if (text)
            Write(text);
        UserSettings s;
        s.width = 1;  // Load starts from the defaults
        // A missing file returns false just as a broken one does, so false alone does not tell the
        // caller which it was.
        EXPECT_FALSE(s.Load(path));
        ExpectDefaults(s);
        // One line per load, even for the case with five or more bad fields at once.
        EXPECT_EQ(SettingsLines(), 1u);
    }
}

// Each field is judged alone: a bad one falls back to its default while its neighbours, even in
// the same JSON object, are kept. Load still returns false to report that something was dropped.
TEST_F(Settings, GoodFieldsSurviveBesideBadOnes) {
    Write(R"({"resolution": [1920, 1080], "fullscreen": "yes", "volumes": {"master": 0.5, "music": 2},
              "gamepad": {"deadZone": 0.4, "rumble": -1},
              "bindings": {"Roll": {"positive": "r", "altPositive": "warp drive"}}})");
    UserSettings s;
    EXPECT_FALSE(s.Load(path));
    EXPECT_EQ(s.width, 1920);
    EXPECT_EQ(s.height, 1080);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.masterVolume, 0.5f);
    EXPECT_EQ(s.musicVolume, UserSettings{}.musicVolume);
    // Only the bad altPositive entry is dropped; the binding keeps its good positive key.
    EXPECT_EQ(s.bindings["Roll"], (UserSettings::Binding{{"positive", "r"}}));
    EXPECT_EQ(s.gamepadDeadZone, 0.4f);
    EXPECT_EQ(s.gamepadRumble, UserSettings{}.gamepadRumble);
    EXPECT_EQ(Log::CountContaining("gamepad.rumble"), 1u);
    // With a single line in total, the counts of 1 for the different field names mean that this
    // one line names them all.
    EXPECT_EQ(SettingsLines(), 1u);
    EXPECT_EQ(Log::CountContaining("fullscreen"), 1u);
    EXPECT_EQ(Log::CountContaining("bindings.Roll.altPositive"), 1u);
}

TEST_F(Settings, SaveReplacesTheFileWholeAndReadsBack) {
    // An existing file makes Save replace something; its 800 by 600 must not show up when the file
    // is read back.
    Write("{\"resolution\": [800, 600]}");
    UserSettings s;
    s.width = 2560;
    s.height = 1440;
    s.fullscreen = true;
    s.effectsVolume = 0.25f;
    s.bindings["Fire"] = {{"positive", "f"}};
    s.gamepadDeadZone = 0.3f;
    // Zero is a real choice here and must not be read back as a value that was never set.
    s.gamepadRumble = 0;
    ASSERT_TRUE(s.Save(path));
    // Nothing but the settings file is left behind.
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        ++files;
        EXPECT_EQ(e.path().filename(), "settings.json");
    }
    EXPECT_EQ(files, 1);

    // A fresh object, so matching values can only have come from the file.
    UserSettings r;
    EXPECT_TRUE(r.Load(path));
    EXPECT_EQ(r.width, 2560);
    EXPECT_EQ(r.height, 1440);
    EXPECT_TRUE(r.fullscreen);
    EXPECT_EQ(r.effectsVolume, 0.25f);
    EXPECT_EQ(r.bindings, s.bindings);
    EXPECT_EQ(r.gamepadDeadZone, 0.3f);
    EXPECT_EQ(r.gamepadRumble, 0.0f) << "rumble turned off stays off";
    EXPECT_EQ(SettingsLines(), 0u);
}

TEST_F(Settings, FailedSaveSaysSoAndKeepsTheOldFile) {
    Write("{\"resolution\": [800, 600]}");
    UserSettings s;
    s.width = 1024;
    // The folder is a plain file: nothing can be created inside it.
    std::string blocked = (dir / "settings.json" / "nested.json").string();
    EXPECT_FALSE(s.Save(blocked));
    // The target is a folder: the rename fails after the temporary file was written.
    fs::create_directories(dir / "taken");
    // The two failed saves take different routes: the first cannot create its file, the second
    // gets as far as the rename. Each must log one line.
    EXPECT_FALSE(s.Save((dir / "taken").string()));
    EXPECT_EQ(Log::CountContaining("could not save"), 2u);
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++files;
    // The two entries are settings.json and the folder "taken".
    EXPECT_EQ(files, 2) << "no temporary file is left";
    UserSettings r;
    EXPECT_TRUE(r.Load(path));
    // 800 and not 1024 shows that the failed saves left the old file's content alone.
    EXPECT_EQ(r.width, 800);
    // A save creates the folders it needs.
    EXPECT_TRUE(s.Save((dir / "a" / "b" / "settings.json").string()));
}

TEST_F(Settings, BindingsOverrideInputMapEntriesByName) {
    UserSettings s;
    s.bindings["Roll"] = {{"positive", "r"}};            // replaces space, keeps the pad button
    s.bindings["Horizontal"] = {{"altPositive", ""}};   // removes the right arrow
    s.bindings["Taunt"] = {{"positive", "t"}};          // a name the map lacks
    s.bindings["Use"] = {{"positive", "warp drive"}};   // skipped
    World world;
    Input& in = Input::Of(world);
    // The unusable "warp drive" binding costs only a log line; the load as a whole still succeeds.
    ASSERT_TRUE(s.LoadInputMap(in, std::string(RESCATE_SOURCE_DIR) + "/assets/input.json"));
    EXPECT_EQ(Log::CountContaining("is not a key"), 1u);

    // E still drives Use because its override was skipped and the map's own key stayed in place.
    struct Case {
        Key key;
        const char* button;
        bool held;
    } cases[] = {
        {Key::R, "Roll", true}, {Key::Space, "Roll", false}, {Key::T, "Taunt", true}, {Key::E, "Use", true},
    };
    int frame = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Without this the key of the previous case would still be down and could hold the button
        // under test.
        in.devices().keys.fill(false);
        in.devices().keys[static_cast<size_t>(c.key)] = true;
        in.BeginFrame(++frame, 1.0f / 60);
        EXPECT_EQ(in.GetButton(Name(c.button)), c.held);
    }
    in.devices().keys.fill(false);
    in.devices().keys[static_cast<size_t>(Key::RightArrow)] = true;
    in.BeginFrame(++frame, 1.0f / 60);
    EXPECT_EQ(in.GetAxisRaw(Name("Horizontal")), 0);
    // The Roll override named only the positive key, so the map's pad button must still work.
    in.devices().pads[0].connected = true;
    in.devices().pads[0].buttons[static_cast<size_t>(PadButton::B)] = true;
    in.BeginFrame(++frame, 1.0f / 60);
    EXPECT_TRUE(in.GetButton(Name("Roll")));
}

TEST_F(Settings, TheGamepadDeadZoneReachesEveryStickAxis) {
    UserSettings s;
    s.gamepadDeadZone = 0.5f;
    World world;
    Input& in = Input::Of(world);
    ASSERT_TRUE(s.LoadInputMap(in, std::string(RESCATE_SOURCE_DIR) + "/assets/input.json"));
    in.devices().pads[0].connected = true;
    struct Case {
        float stick;
        bool moves;
    } cases[] = {{0.3f, false}, {0.45f, false}, {0.7f, true}};  // the map's own dead zone is 0.19
    // 0.3 and 0.45 both lie above the map's 0.19, so they would move the axis if the user's 0.5
    // were ignored; 0.7 passes either limit.
    int frame = 0;
    for (const Case& c : cases) {
        in.devices().pads[0].axes[0] = c.stick;
        in.BeginFrame(++frame, 1.0f / 60);
        EXPECT_EQ(in.GetAxisRaw(Name("Horizontal")) != 0, c.moves) << c.stick;
    }
    Write("{\"gamepad\": {\"deadZone\": 2}}");
    UserSettings r;
    EXPECT_FALSE(r.Load(path));
    // A negative number marks the setting as not given, since a real dead zone cannot be below
    // zero.
    EXPECT_LT(r.gamepadDeadZone, 0) << "a dead zone past the stick's travel is refused";
}

TEST(SettingsPath, FollowsTheEnvironment) {
    // The values are copied into strings because a later setenv may invalidate the pointer getenv
    // returned.
    std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string savedOverride = std::getenv("RESCATE_SETTINGS") ? std::getenv("RESCATE_SETTINGS") : "";
    ::unsetenv("RESCATE_SETTINGS");
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(UserSettings::DefaultPath(), "/tmp/cfg/rescate/settings.json");
    ::setenv("RESCATE_SETTINGS", "/tmp/other.json", 1);
    // XDG_CONFIG_HOME is still set at this point, so this also shows that RESCATE_SETTINGS wins
    // over it.
    EXPECT_EQ(UserSettings::DefaultPath(), "/tmp/other.json");
    // The environment belongs to the whole process, so later tests would see these paths if they
    // were not put back. An empty saved string means unset.
    if (saved.empty()) ::unsetenv("XDG_CONFIG_HOME"); else ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    if (savedOverride.empty()) ::unsetenv("RESCATE_SETTINGS"); else ::setenv("RESCATE_SETTINGS", savedOverride.c_str(), 1);
}

}  // namespace
}  // namespace rescate::test

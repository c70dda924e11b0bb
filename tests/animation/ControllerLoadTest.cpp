/*
 * Checks that controller data is either loaded or refused with one precise error. Inline JSON goes
 * straight to the loader, which throws, while files fetched through the asset database give a null
 * pointer and a single log line instead. The tests compare message texts, so rewording a loader
 * error means updating them too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "animation/AnimTestKit.h"
#include "platform/core/AssetDatabase.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectLoader.h"
#include "platform/core/Reflect.h"

namespace rescate::test {
namespace {

// A base layer with two states, where each case swaps in one bad piece.
std::string WithState(const std::string& roll, const std::string& params = R"("Speed": "float", "Jump": "trigger")") {
    // The roll text becomes the whole Roll object, and params replaces the parameter list. Cases
    // that replace the list drop Jump, which Idle still uses, so they get the expected parameter
    // error only if parameters are checked before states.
    return R"({"parameters": {)" + params + R"(}, "layers": [{"name": "Base", "default": "Idle", "states": {
        "Idle": {"transitions": [{"to": "Roll", "when": "Jump"}]},
        "Roll": )" + roll + "}}]}";
}

// The large integers would wrap quietly in a 32-bit int: 4294967297 to 1 and -4294967296 to 0.
// Likewise 1e300 fits a double but not a float. Each must be refused, not stored as some other
// number.
TEST(ControllerLoad, BadDataGivesOneErrorNamingControllerStateAndField) {
    struct Case {
        std::string json;
        std::string mustName;  // besides the controller's path
    } cases[] = {
        {WithState(R"({"length": 0.8, "transitions": [{"to": "Idle", "when": "Sped > 0.1"}]})"),
         "layer 'Base': state 'Roll': field 'transitions[0].when': expected a condition on a declared parameter, got unknown parameter \"Sped\""},
        {WithState(R"({"length": 0.8, "transitions": [{"to": "Idel", "exitTime": 1}]})"),
         "state 'Roll': field 'transitions[0].to': expected the name of a state of layer 'Base', got \"Idel\""},
        {WithState(R"({"length": 0.8, "events": [{"time": 0.9, "call": "EndRoll"}]})"),
         "state 'Roll': field 'events[0].time': expected a time within the clip's 0.8 s, got 0.9 s"},
        {WithState(R"({"speedParam": "Jump"})"), "state 'Roll': field 'speedParam': expected the name of a float parameter"},
        {WithState(R"({"transitions": [{"to": "Idle", "when": "Speed"}]})"), "state 'Roll': field 'transitions[0].when'"},
        {WithState(R"({"transitions": [{"to": "Idle", "when": "!Jump"}]})"), "state 'Roll': field 'transitions[0].when'"},
        {WithState(R"({"transitions": [{"to": "Idle"}]})"), "state 'Roll': field 'transitions[0].when'"},
        {WithState(R"({"length": -1})"), "state 'Roll': field 'length'"},
        {WithState(R"({"lenght": 1})"), "state 'Roll': field 'lenght'"},
        {WithState(R"({"bones": {"Hips": {"position": [[0, [0, 1, 0]], [1.5, [0, 0, 0]]]}}})"),
         "state 'Roll': field 'bones.Hips.position[1]'"},
        {WithState(R"({"events": [{"time": 0.1, "call": "Grab", "object": "../Other"}]})"), "field 'events[0].object'"},
        {WithState("{}", R"("Speed": "double")"), "field 'parameters.Speed'"},
        {WithState("{}", R"("Melee": {"int": 4294967297})"), "field 'parameters.Melee': expected an integer within the int range"},
        {WithState(R"({"length": 1e300})"), "state 'Roll': field 'length': expected a number within the float range"},
        {WithState(R"({"events": [{"time": 0.1, "call": "Hit", "int": -4294967296}]})"),
         "field 'events[0].int': expected an integer within the int range"},
    };
    World world;
    for (const Case& c : cases) {
        try {
            // Has to throw; reaching the next line fails this case, and the loop goes on to the
            // others.
            MakeController(world, c.json.c_str());
            ADD_FAILURE() << "loaded: " << c.json;
        } catch (const LoadError& e) {
            std::string msg = e.what();
            // Searching backwards from position 0 can match only at the start, so this asks that
            // the message begin with the controller's path.
            EXPECT_EQ(msg.rfind("inline/controller", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.mustName), std::string::npos) << msg;
        }
    }
}

TEST(ControllerLoad, ThroughTheAssetDatabaseAndASceneField) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's directory.
    fs::path root = fs::temp_directory_path() / ("rescate-anim-" + std::to_string(::getpid()));
    fs::create_directories(root / "animation");
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the world reads it.
    std::ofstream(root / "animation/Good.json") << R"({"type": "AnimatorController",
        "parameters": {"open": "trigger"},
        "layers": [{"name": "Base", "default": "Shut", "states": {"Shut": {"transitions": [{"to": "Open", "when": "open"}]},
                    "Open": {}}}]})";
    std::ofstream(root / "animation/Bad.json") << R"({"type": "AnimatorController",
        "layers": [{"name": "Base", "states": {"Only": {"transitions": [{"to": "Gone", "exitTime": 1}]}}}]})";
    // 1e400 is beyond even a double, so the JSON parser itself refuses the number and the
    // controller's own checks are not reached.
    std::ofstream(root / "animation/Huge.json") << R"({"type": "AnimatorController", "parameters": {"Speed": {"float": 1e400}},
        "layers": [{"name": "Base", "states": {"Only": {}}}]})";
    std::ofstream(root / "Door.json") << R"({"name": "Door", "behaviours": [
        {"type": "Animator", "controller": "animation/Good.json", "speed": 2}]})";
    {
        // The inner block ends the world before its directory is removed.
        World world(WorldOptions{root.string()});
        Log::ClearCapture();
        // The scene object names its controller by path, so this covers reading the field, finding
        // the asset and attaching it in one go.
        GameObject* door = world.Instantiate(*world.assets().Template("Door.json"));
        auto* a = door->GetComponent<Animator>();
        ASSERT_TRUE(a && a->controller);
        EXPECT_FLOAT_EQ(a->speed, 2.0f);
        a->SetTrigger("open");
        world.Step(1.0f / 60);
        EXPECT_TRUE(a->IsInState(0, "Open"));

        EXPECT_EQ(world.assets().Get<AnimatorController>("animation/Bad.json"), nullptr);
        // Exactly one line: the failure is neither silent nor reported twice.
        ASSERT_EQ(Log::Lines().size(), 1u);
        EXPECT_EQ(Log::Lines()[0].text,
                  "animation/Bad.json: layer 'Base': state 'Only': field 'transitions[0].to': expected the name of a "
                  "state of layer 'Base', got \"Gone\"");
        // Cleared so that the next count sees just the messages about Huge.json.
        Log::ClearCapture();
        EXPECT_EQ(world.assets().Get<AnimatorController>("animation/Huge.json"), nullptr);
        ASSERT_EQ(Log::Lines().size(), 1u);
        // Matches the beginning only, up to the library's error number, and leaves the rest of the
        // parser's wording open.
        EXPECT_EQ(Log::Lines()[0].text.rfind("animation/Huge.json: expected JSON: [json.exception.out_of_range.406]", 0), 0u);
    }
    fs::remove_all(root);
}

TEST(ControllerLoad, ShippedControllersLoad) {
    World world;
    // Loads the files that other tests depend on, so a mistake in their data shows up here under
    // its path.
    for (const char* path : {"animation/TestCharacter.json", "animation/TrapDoor.json"})
        EXPECT_NE(world.assets().Get<AnimatorController>(path), nullptr) << path;
}

}  // namespace
}  // namespace rescate::test

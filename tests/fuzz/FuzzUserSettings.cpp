// The player's settings file, then its bindings applied to the game's input map and loaded.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/input/Input.h"
#include "platform/input/UserSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rescate;
    static const nlohmann::json map = [] {
        std::ifstream in(std::string(RESCATE_SOURCE_DIR) + "/assets/input.json");
        return nlohmann::json::parse(in, nullptr, true, true);
    }();
    std::string rel = fuzz::WriteInput("settings.json", data, size);
    UserSettings settings;
    settings.Load(fuzz::ScratchAssets() + "/" + rel);
    nlohmann::json doc = map;
    settings.ApplyBindings(doc);
    Input input;
    input.LoadMap(doc, "input.json");
    (void)settings.ToJson().dump();
    return 0;
}

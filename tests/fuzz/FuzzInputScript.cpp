// An input script as --input reads it, then played into the input model frame by frame.
#include <set>

#include "FuzzSupport.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rescate;
    std::string rel = fuzz::WriteInput("script.json", data, size);
    ScriptedInput script;
    std::string error;
    if (!script.LoadFile(fuzz::ScratchAssets() + "/" + rel, error)) return 0;
    Input input;
    input.SetScript(&script);
    std::set<int> frames;
    for (const auto& e : script.events()) frames.insert(e.frame);
    int played = 0;
    for (int f : frames) {
        if (++played > 64) break;
        input.BeginFrame(f, 1.0f / 60.0f);
    }
    return 0;
}

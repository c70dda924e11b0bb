// rescate-synth PARAMS.json OUT.wav: renders one sound clip (see SfxSynth.h for the format).
#include <cstdio>
#include <string>

#include "synth/SfxSynth.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rescate-synth PARAMS.json OUT.wav\n");
        return 2;
    }
    std::string error;
    if (!rescate::SfxSynth::RenderFile(argv[1], argv[2], error)) {
        std::fprintf(stderr, "rescate-synth: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

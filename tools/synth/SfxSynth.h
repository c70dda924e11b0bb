#pragma once
// The game's sound synthesiser: a short parameter file of layered oscillators and noise bursts
// becomes a mono 16-bit clip. The output is the same on every machine (seeded noise).
//   {"duration": 0.3, "sampleRate": 44100, "gain": 0.8, "seed": 7,
//    "layers": [{"wave": "noise", "start": 0, "length": 0.3, "freq": 0, "freqEnd": 0,
//                "attack": 0.002, "decay": 0.08, "volume": 1, "lowpass": 3000, "highpass": 0,
//                "duty": 0.5}]}
// wave: sine, square, saw, triangle or noise (freq is then the rate at which the noise is held;
// 0 means a new value every sample). The pitch glides from freq to freqEnd over the layer.
// Times in seconds, frequencies in Hz, volumes 0..1; decay is the time constant of the fall
// after the attack (0: no fall).
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace rescate {

class SfxSynth {
public:
    struct Clip {
        int sampleRate = 44100;
        std::vector<int16_t> samples;
    };
    // False with `error` naming the field and what was expected.
    static bool Render(const nlohmann::json& params, Clip& out, std::string& error);
    // A RIFF/WAVE file, PCM, mono, 16 bit. Written to a temporary name, then renamed.
    static bool WriteWav(const std::string& path, const Clip& clip, std::string& error);
    static bool RenderFile(const std::string& paramsPath, const std::string& wavPath, std::string& error);
};

}  // namespace rescate

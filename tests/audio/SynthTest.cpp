/*
 * Takes JSON parameters through SfxSynth::Render and WriteWav and checks the resulting wave file,
 * first by decoding its header bytes and then by loading it with SDL. Further tests require a
 * rejected parameter set to name the faulty field, and the build's output folder to hold a wave of
 * the right size for each parameter file in the source tree. Sizes follow one rule throughout: a
 * 44-byte header plus two bytes per sample.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "synth/SfxSynth.h"

namespace rescate::test {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Decodes little-endian: bytes 44 AC 00 00 give 0xAC44, or 44100. Each char passes through uint8_t
// first, because a signed char of 0x80 or more would sign-extend and fill the upper bits. The top
// byte is widened before its shift so that it can't overflow int. There is no bounds check, so the
// caller must know the string is long enough.
uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

TEST(Synth, WritesAPcmWaveOfTheAskedLength) {
    // The sample count is duration times rate, rounded: 0.25 × 22050 = 5512.5 becomes 5513.
    struct Case {
        double duration;
        int rate;
        size_t samples;
    } cases[] = {{0.25, 22050, 5513}, {1.0, 44100, 44100}, {0.001, 8000, 8}};
    fs::path dir = fs::temp_directory_path() / ("rescate-synth-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        Json p = {{"duration", c.duration}, {"sampleRate", c.rate}, {"seed", 3},
                  {"layers", Json::array({{{"wave", "square"}, {"freq", 440}, {"freqEnd", 220}},
                                          {{"wave", "noise"}, {"lowpass", 2000}, {"decay", 0.05}}})}};
        std::string path = (dir / "clip.wav").string(), error;
        SfxSynth::Clip clip;
        ASSERT_TRUE(SfxSynth::Render(p, clip, error)) << error;
        ASSERT_TRUE(SfxSynth::WriteWav(path, clip, error)) << error;
        std::ifstream in(path, std::ios::binary);
        std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Must be an ASSERT, since the checks below read fixed offsets. For the first case it is
        // 44 + 5513 × 2 = 11070 bytes, which leaves no room for extra chunks.
        ASSERT_EQ(b.size(), 44 + c.samples * 2);
        EXPECT_EQ(b.substr(0, 4), "RIFF");
        // The RIFF size leaves out its own tag and size field, 8 bytes together.
        EXPECT_EQ(U32(b, 4), b.size() - 8);
        EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(U16(b, 20), 1);  // PCM
        EXPECT_EQ(U16(b, 22), 1);  // mono
        EXPECT_EQ(U32(b, 24), static_cast<uint32_t>(c.rate));
        EXPECT_EQ(U16(b, 34), 16);
        EXPECT_EQ(b.substr(36, 4), "data");
        EXPECT_EQ(U32(b, 40), c.samples * 2);
        // SDL reads it back as the same clip.
        SDL_AudioSpec format;
        Uint8* data = nullptr;
        Uint32 len = 0;
        // SDL allocates the buffer and SDL_FreeWAV must release it. The checks in between are
        // EXPECTs, so a failure there still reaches the free.
        ASSERT_NE(SDL_LoadWAV(path.c_str(), &format, &data, &len), nullptr) << SDL_GetError();
        EXPECT_EQ(len, c.samples * 2);
        EXPECT_EQ(format.freq, c.rate);
        SDL_FreeWAV(data);
        // The 8-sample clip lasts one millisecond, less than half a period of the 440 Hz tone, so
        // its peak says little.
        if (c.samples > 100) {
            int peak = 0;
            for (int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
            EXPECT_GT(peak, 3000) << "the clip is audible";
        }
        SfxSynth::Clip again;
        ASSERT_TRUE(SfxSynth::Render(p, again, error));
        EXPECT_EQ(again.samples, clip.samples) << "the same parameters give the same clip";
    }
    fs::remove_all(dir);
}

TEST(Synth, BadParametersNameTheField) {
    struct Case {
        const char* json;
        const char* field;
    } cases[] = {
        {R"({"layers": [{"wave": "sine"}]})", "duration"},
        {R"({"duration": 0, "layers": [{"wave": "sine"}]})", "duration"},
        {R"({"duration": 0.1, "layers": []})", "layers"},
        {R"({"duration": 0.1, "layers": [{"wave": "kazoo"}]})", "layers[0].wave"},
        {R"({"duration": 0.1, "layers": [{"wave": "sine"}, {"wave": "saw", "freq": -3}]})", "layers[1].freq"},
        {R"({"duration": 0.1, "layers": [{"wave": "sine", "volume": "loud"}]})", "layers[0].volume"},
        {R"({"duration": 0.1, "sampleRate": 1e12, "layers": [{"wave": "sine"}]})", "sampleRate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        SfxSynth::Clip clip;
        std::string error;
        EXPECT_FALSE(SfxSynth::Render(Json::parse(c.json), clip, error));
        // rfind with position 0 can match only at the very start, so this is a "starts with" test:
        // the message must open with the path of the field. Layer indices count from zero, so a
        // bad second layer is layers[1].
        EXPECT_EQ(error.rfind(c.field, 0), 0u) << error;
    }
}

// Every parameter file of the game became a clip of its length in the build.
TEST(Synth, TheBuildMadeEveryGameClip) {
    int seen = 0;
    for (auto& e : fs::directory_iterator(fs::path(RESCATE_SOURCE_DIR) / "assets" / "sounds")) {
        if (e.path().extension() != ".json") continue;
        ++seen;
        SCOPED_TRACE(e.path().filename().string());
        std::ifstream in(e.path());
        Json p = Json::parse(in);
        fs::path wav = fs::path(RESCATE_BIN_DIR) / "sounds" / (e.path().stem().string() + ".wav");
        // An ASSERT, because fs::file_size throws when the file is missing.
        ASSERT_TRUE(fs::exists(wav));
        double rate = p.value("sampleRate", 44100.0);
        // A file without a sampleRate counts as 44100 Hz: half a second is 22050 samples, or 44144
        // bytes.
        EXPECT_EQ(fs::file_size(wav), 44 + 2 * static_cast<uintmax_t>(std::llround(p["duration"].get<double>() * rate)));
    }
    // Keeps the test from passing on a folder where the loop found nothing to check.
    EXPECT_GE(seen, 6);
}

}  // namespace
}  // namespace rescate::test

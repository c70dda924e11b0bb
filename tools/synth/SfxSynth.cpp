/*
 * Turns JSON parameters into a mono clip and saves it as a WAV file. RenderFile parses the text,
 * Render checks each layer and has Mix add it to one shared buffer of doubles, and WriteWav builds
 * the file in memory before storing it. Gain, clamping and rounding wait until the last layer is
 * in, so the running sum may pass full scale. Failures return false with a message, and RenderFile
 * puts the parameter file's path before those from Render.
 */
#include "synth/SfxSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

#include <nlohmann/json.hpp>

namespace rescate {
namespace {
using Json = nlohmann::json;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// A negative freqEnd means the pitch stays at freq. A parameter file cannot ask for that by
// number, since Render accepts only 0 to 20000, so leaving the key out is the way to get it.
struct Layer {
    Wave wave = Wave::Sine;
    double start = 0, length = -1, freq = 440, freqEnd = -1, attack = 0.002, decay = 0, volume = 1;
    double lowpass = 0, highpass = 0, duty = 0.5;
};

// Reads an optional number within [lo, hi]; false with a message otherwise.
bool Number(const Json& obj, const char* key, double& out, double lo, double hi, const std::string& where,
            std::string& error) {
    // A missing key keeps what the caller put in `out`, so defaults must be set before the call.
    if (!obj.contains(key)) return true;
    const Json& v = obj[key];
    // Testing for inside the range and negating it also rejects NaN, which fails every comparison.
    if (!v.is_number() || !(v.get<double>() >= lo && v.get<double>() <= hi)) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s%s: expected a number from %g to %g", where.c_str(), key, lo, hi);
        error = buf;
        return false;
    }
    out = v.get<double>();
    return true;
}

struct Noise {
    uint32_t state;
    double Next() {
        // Unsigned arithmetic wraps at 32 bits, which keeps the sequence identical on every
        // machine.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^23 give 0 to just under 2, so the result lies in [-1, 1).
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
};

// Step size for a one-pole filter of the form y += a * (x - y). A 1000 Hz cutoff at 44100 gives
// about 0.133; a higher cutoff moves it towards 1.
double OnePole(double cutoff, int rate) { return 1.0 - std::exp(-2.0 * std::numbers::pi * cutoff / rate); }

void Mix(const Layer& L, int rate, uint32_t seed, std::vector<double>& out) {
    size_t first = static_cast<size_t>(std::llround(L.start * rate));
    size_t count = static_cast<size_t>(std::llround(L.length * rate));
    if (first >= out.size()) return;
    // Cuts a layer that runs past the clip's end. The check above keeps this unsigned subtraction
    // from wrapping.
    count = std::min(count, out.size() - first);
    const double f0 = L.freq, f1 = L.freqEnd < 0 ? L.freq : L.freqEnd;
    // An exponential glide covers equal ratios in equal times: 200 to 800 Hz passes 400 at the
    // middle. It needs both ends above zero, so otherwise the glide is linear.
    const bool expGlide = f0 > 0 && f1 > 0;
    const double lpA = L.lowpass > 0 ? OnePole(L.lowpass, rate) : 1.0;
    const double hpA = L.highpass > 0 ? OnePole(L.highpass, rate) : 0.0;
    const size_t fade = std::min(count, static_cast<size_t>(rate / 250));  // 4 ms against clicks
    Noise noise{seed * 2654435761u + 12345u};
    double phase = 0, held = noise.Next(), lp = 0, hpLow = 0;
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / rate;
        double u = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0;
        double f = expGlide ? f0 * std::pow(f1 / f0, u) : f0 + (f1 - f0) * u;
        double s = 0;
        switch (L.wave) {
            case Wave::Sine: s = std::sin(2 * std::numbers::pi * phase); break;
            case Wave::Square: s = phase < L.duty ? 1 : -1; break;
            case Wave::Saw: s = 2 * phase - 1; break;
            case Wave::Triangle: s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
            case Wave::Noise: s = f > 0 ? held : noise.Next(); break;
        }
        phase += f / rate;
        // Taking off the whole part also covers steps longer than a cycle: 20000 Hz at rate 8000
        // advances 2.5 per sample. For noise each wrap draws the next held value, so 4410 Hz at
        // 44100 holds one for about ten samples.
        if (phase >= 1) {
            phase -= std::floor(phase);
            if (L.wave == Wave::Noise) held = noise.Next();
        }
        // With no lowpass lpA is 1 and the sample passes through. The highpass below subtracts its
        // own lowpassed copy.
        lp += lpA * (s - lp);
        s = lp;
        if (hpA > 0) {
            hpLow += hpA * (s - hpLow);
            s -= hpLow;
        }
        // An attack of 0 never reaches the division, as t is not below 0. After the attack the
        // level falls to about 37% every `decay` seconds.
        double env = t < L.attack ? t / L.attack : L.decay > 0 ? std::exp(-(t - L.attack) / L.decay) : 1.0;
        // Ramps from 1 down to 1/fade on the last sample; at 44100 that is 176 samples, or the
        // whole layer if it is shorter.
        if (i + fade >= count && fade > 0) env *= static_cast<double>(count - i) / static_cast<double>(fade);
        out[first + i] += s * env * L.volume;
    }
}
}  // namespace

bool SfxSynth::Render(const Json& p, Clip& out, std::string& error) {
    if (!p.is_object()) {
        error = "expected an object with duration and layers";
        return false;
    }
    double duration = -1, rate = 44100, gain = 0.8, seed = 1;
    // Number accepts a missing key, so the one required number is checked for here.
    if (!p.contains("duration")) {
        error = "duration: expected the clip length in seconds";
        return false;
    }
    if (!Number(p, "duration", duration, 0.001, 10, "", error) || !Number(p, "sampleRate", rate, 8000, 96000, "", error) ||
        !Number(p, "gain", gain, 0, 1, "", error) || !Number(p, "seed", seed, 0, 4294967295.0, "", error))
        return false;
    if (!p.contains("layers") || !p["layers"].is_array() || p["layers"].empty()) {
        error = "layers: expected a list of one or more layers";
        return false;
    }
    // Any fraction of the rate is dropped before lengths are computed, so the buffer and Mix
    // agree: 0.3 s at 44100 is 13230 samples.
    out.sampleRate = static_cast<int>(rate);
    std::vector<double> mix(static_cast<size_t>(std::llround(duration * out.sampleRate)), 0.0);
    const Json& layers = p["layers"];
    for (size_t i = 0; i < layers.size(); ++i) {
        const Json& l = layers[i];
        std::string where = "layers[" + std::to_string(i) + "].";
        if (!l.is_object()) {
            error = "layers[" + std::to_string(i) + "]: expected an object";
            return false;
        }
        Layer L;
        std::string wave = l.contains("wave") && l["wave"].is_string() ? l["wave"].get<std::string>() : "";
        static const std::pair<const char*, Wave> kWaves[] = {
            {"sine", Wave::Sine}, {"square", Wave::Square}, {"saw", Wave::Saw}, {"triangle", Wave::Triangle}, {"noise", Wave::Noise}};
        auto it = std::find_if(std::begin(kWaves), std::end(kWaves), [&](auto& w) { return wave == w.first; });
        if (it == std::end(kWaves)) {
            error = where + "wave: expected sine, square, saw, triangle or noise";
            return false;
        }
        L.wave = it->second;
        // Must precede the reading of freq, so noise without that key changes every sample instead
        // of being held at 440 Hz.
        if (L.wave == Wave::Noise) L.freq = 0;
        L.length = duration;
        if (!Number(l, "start", L.start, 0, duration, where, error) || !Number(l, "length", L.length, 0, 10, where, error) ||
            !Number(l, "freq", L.freq, 0, 20000, where, error) || !Number(l, "freqEnd", L.freqEnd, 0, 20000, where, error) ||
            !Number(l, "attack", L.attack, 0, 10, where, error) || !Number(l, "decay", L.decay, 0, 100, where, error) ||
            !Number(l, "volume", L.volume, 0, 1, where, error) || !Number(l, "lowpass", L.lowpass, 0, 20000, where, error) ||
            !Number(l, "highpass", L.highpass, 0, 20000, where, error) || !Number(l, "duty", L.duty, 0.01, 0.99, where, error))
            return false;
        // Adding the index gives each layer its own noise, so reordering noise layers changes the
        // sound.
        Mix(L, out.sampleRate, static_cast<uint32_t>(seed) + static_cast<uint32_t>(i), mix);
    }
    out.samples.resize(mix.size());
    // Clamping before scaling keeps the value within 16 bits: a sum of 1.5 at gain 0.8 becomes
    // 1.2, then 1, then 32767.
    for (size_t i = 0; i < mix.size(); ++i)
        out.samples[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * gain, -1.0, 1.0) * 32767.0));
    return true;
}

bool SfxSynth::WriteWav(const std::string& path, const Clip& clip, std::string& error) {
    // Low byte first, as WAV requires, whatever the host's byte order.
    auto put16 = [](std::string& b, uint32_t v) { b += static_cast<char>(v & 0xff), b += static_cast<char>((v >> 8) & 0xff); };
    auto put32 = [&](std::string& b, uint32_t v) { put16(b, v & 0xffff), put16(b, v >> 16); };
    const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    std::string b = "RIFF";
    // Counts everything after this field: 36 header bytes plus the samples, so 13230 samples give
    // 26496.
    put32(b, 36 + dataBytes);
    b += "WAVEfmt ";
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, static_cast<uint32_t>(clip.sampleRate));
    put32(b, static_cast<uint32_t>(clip.sampleRate) * 2);
    put16(b, 2);
    put16(b, 16);
    b += "data";
    put32(b, dataBytes);
    for (int16_t s : clip.samples) put16(b, static_cast<uint16_t>(s));

    std::error_code ec;
    std::filesystem::path target(path);
    // An error here is not tested, because opening the file below then fails and reports it.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::string tmp = path + ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(b.data(), static_cast<std::streamsize>(b.size()));
        if (!f.good()) {
            error = "cannot write " + tmp;
            return false;
        }
    }
    // The block above has closed the stream by now. The temporary file sits beside the target, so
    // the rename need not cross file systems.
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool SfxSynth::RenderFile(const std::string& paramsPath, const std::string& wavPath, std::string& error) {
    std::ifstream in(paramsPath);
    if (!in) {
        error = paramsPath + ": not found";
        return false;
    }
    Json p;
    try {
        p = Json::parse(in);
    } catch (const Json::exception& e) {
        error = paramsPath + ": expected JSON: " + e.what();
        return false;
    }
    Clip clip;
    if (!Render(p, clip, error)) {
        error = paramsPath + ": " + error;
        return false;
    }
    return WriteWav(wavPath, clip, error);
}

}  // namespace rescate

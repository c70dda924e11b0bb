/*
 * Turns a 64-bit seed into a repeatable stream of numbers, and that stream into floats, ints,
 * points and rotations. Each draw ends in NextU32, which advances the four shared state words, so
 * a result depends on the order and number of draws since Seed. The rejection loops take a varying
 * number of draws per call.
 */
#include "platform/core/Random.h"

namespace rescate {
namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
inline uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = splitmix(x), b = splitmix(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // The step only shifts, rotates and xors the state, so from all zeros it would yield zero for
    // ever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextU32() {
    const uint32_t result = rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

// The top 24 bits fit a float exactly, and dividing by 16777215 lets the largest draw give exactly
// 1.
float Random::Value() { return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint32_t span = static_cast<uint32_t>(max - min);
    // For Range(3, 7) the span is 4, so a draw of 10 gives 3 + 2 = 5.
    return min + static_cast<int>(NextU32() % span);
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        // Drawn one statement each: the order of a call's arguments differs between compilers.
        float x = Range(-1.0f, 1.0f);
        float y = Range(-1.0f, 1.0f);
        float z = Range(-1.0f, 1.0f);
        Vec3 v(x, y, z);
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        float x = Range(-1.0f, 1.0f);
        float y = Range(-1.0f, 1.0f);
        Vec2 v(x, y);
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        Vec3 v = InsideUnitSphere();
        float l = glm::length(v);
        // Points this near the centre are drawn again, so the division is by a length well away
        // from zero.
        if (l > 1e-3f) return v / l;
    }
}

Quat Random::Rotation() {
    float x = Range(0.0f, 360.0f);
    float y = Range(0.0f, 360.0f);
    float z = Range(0.0f, 360.0f);
    return math::Euler(x, y, z);
}

}  // namespace rescate

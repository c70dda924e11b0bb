#include "platform/animation/AnimClip.h"

#include <algorithm>
#include <cmath>

namespace rescate {

float AnimClip::Local(double playTime) const {
    if (playTime <= 0) return 0;
    if (!loop) return static_cast<float>(std::min<double>(playTime, length));
    return static_cast<float>(std::fmod(playTime, static_cast<double>(length)));
}

void AnimClip::EventsPassed(double t0, double t1, bool fromStart, std::vector<int>& out) const {
    if (events.empty() || t1 < t0) return;
    auto inRange = [&](double t) { return (fromStart ? t >= t0 : t > t0) && t <= t1; };
    if (!loop) {
        for (size_t i = 0; i < events.size(); ++i)
            if (inRange(events[i].time)) out.push_back(static_cast<int>(i));
        return;
    }
    const double len = length;
    // A pass k covers [k * len, (k + 1) * len]; an event at `time` of pass k sits at k * len + time.
    auto k0 = static_cast<long long>(std::floor(t0 / len)) - 1;
    auto k1 = static_cast<long long>(std::floor(t1 / len));
    if (k0 < 0) k0 = 0;
    if (k1 - k0 > 10000) k0 = k1 - 10000;  // bounds the work of an absurd step, not its exactness in play
    for (long long k = k0; k <= k1; ++k)
        for (size_t i = 0; i < events.size(); ++i) {
            double t = static_cast<double>(k) * len + events[i].time;
            // An event at the very end of pass k is the same instant as one at the start of k + 1.
            if (inRange(t)) out.push_back(static_cast<int>(i));
        }
}

double AnimClip::PlayingTime(double t0, double t1) const {
    if (loop) return t1 - t0;
    return std::max(0.0, std::min<double>(t1, length) - std::max(0.0, t0));
}

namespace {
template <class T, class Mix>
T Sample(const std::vector<AnimKey<T>>& keys, float t, T fallback, Mix mix) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const AnimKey<T>& k) { return v < k.time; });
    const AnimKey<T>& b = *it;
    const AnimKey<T>& a = *(it - 1);
    float span = b.time - a.time;
    float f = span > 0 ? (t - a.time) / span : 1.0f;
    return mix(a.value, b.value, f);
}
}  // namespace

Vec3 SampleKeys(const std::vector<AnimKey<Vec3>>& keys, float t) {
    return Sample(keys, t, Vec3(0), [](const Vec3& a, const Vec3& b, float f) { return math::LerpUnclamped(a, b, f); });
}

Quat SampleKeys(const std::vector<AnimKey<Quat>>& keys, float t) {
    return Sample(keys, t, math::Identity, [](const Quat& a, const Quat& b, float f) { return math::Slerp(a, b, f); });
}

}  // namespace rescate

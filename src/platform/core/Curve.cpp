/*
 * Stores float keys in time order and interpolates between the two around a given time. Evaluate
 * relies on that order for its binary search, so both the constructor and AddKey keep it.
 */
#include "platform/core/Curve.h"

#include <algorithm>

namespace rescate {

Curve::Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

Curve Curve::Constant(float value) { return Curve({{0, value, 0, 0}}); }

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times get a flat slope instead of a division by zero.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

void Curve::AddKey(CurveKey k) {
    // A key with an existing time goes after the ones already there.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                               [](float t, const CurveKey& key) { return t < key.time; });
    keys_.insert(it, k);
}

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float tt, const CurveKey& key) { return tt < key.time; });
    // The end checks leave t strictly inside, so both neighbours exist.
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per unit of time, hence the dt factor. Linear(0, 0, 2, 10) at t = 1:
    // 1.25 + 5 - 1.25 = 5.
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace rescate

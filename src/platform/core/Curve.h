#pragma once
// Keyframed float curve: cubic Hermite between keys with their tangents, clamped at the ends.
#include <vector>

namespace rescate {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys);
    static Curve Constant(float value);
    static Curve Linear(float t0, float v0, float t1, float v1);

    // Value at time t; before the first key the first value, after the last the last value.
    float Evaluate(float t) const;
    const std::vector<CurveKey>& keys() const { return keys_; }
    void AddKey(CurveKey k);
    bool empty() const { return keys_.empty(); }

private:
    std::vector<CurveKey> keys_;  // sorted by time
};

}  // namespace rescate

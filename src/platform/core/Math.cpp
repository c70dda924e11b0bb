/*
 * Angle, vector and rotation helpers built on glm, holding no state: smoothing keeps its velocity
 * in a variable the caller passes back on each step. Angle functions reduce their input through
 * DeltaAngle, and rotation builders take directions through Normalized, whose zero result marks a
 * direction too short to use. Degenerate input mostly gets a fixed answer (identity, zero or the
 * input itself) in place of a division by zero. Cosines are clamped before acos or asin, because
 * rounding just past 1 would give NaN.
 */
#include "platform/core/Math.h"

namespace rescate::math {

float DeltaAngle(float current, float target) {
    // Repeat brings the difference into one turn, so a single subtraction is enough: 350 to 10
    // gives -340, then 20; 10 to 350 gives 340, then -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    // Within reach the target is returned as given; otherwise the result counts on from current,
    // so 350 towards 10 by 5 gives 355, and by exactly 20 gives 370.
    if (-maxDelta < d && d < maxDelta) return target;
    return MoveTowards(current, current + d, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // The clamped change moves the goal closer to current, which limits the speed; the real goal
    // stays in original for the overshoot test.
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True once the result has reached or passed the real target from either side; it then snaps
    // there and does not swing back.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = (out - original) / dt;
    }
    return out;
}

Vec3 Normalized(const Vec3& v) {
    float m = glm::length(v);
    return m > kEpsilon ? v / m : Vec3(0);
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    float sq = glm::dot(v, v);
    // Comparing squares saves the root for short vectors, and a zero vector does not get as far as
    // the division.
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
    Vec3 d = target - current;
    float dist = glm::length(d);
    // The zero test matters when the allowed distance is negative, where the first test fails and
    // d / dist would divide by zero.
    if (dist <= maxDistanceDelta || dist == 0.0f) return target;
    return current + d / dist * maxDistanceDelta;
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& n) {
    float sq = glm::dot(n, n);
    // Without a usable normal v stays whole, while Project gives zero, so the two parts still add
    // up to v.
    if (sq < 1e-12f) return v;
    // Dividing by the squared length lets n have any length: (1,1,0) against (0,2,0) has factor
    // 2/4 and leaves (1,0,0).
    return v - n * (glm::dot(v, n) / sq);
}

Vec3 Project(const Vec3& v, const Vec3& n) {
    float sq = glm::dot(n, n);
    if (sq < 1e-12f) return Vec3(0);
    return n * (glm::dot(v, n) / sq);
}

float Angle(const Vec3& from, const Vec3& to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    float c = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float a = Angle(from, to);
    Vec3 c = glm::cross(from, to);
    // Forward to Right about Up gives +90. A zero dot product, as for parallel or opposite
    // vectors, counts as positive.
    float s = glm::dot(axis, c) < 0 ? -1.0f : 1.0f;
    return a * s;
}

Vec3 Slerp(const Vec3& a, const Vec3& b, float t) {
    t = Clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    // A vector without length has no direction to turn, so the blend is a straight line.
    if (la < kEpsilon || lb < kEpsilon) return Lerp(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    float ang = std::acos(Clamp(glm::dot(na, nb), -1.0f, 1.0f));
    Vec3 dir;
    // sin(ang) is close to zero here and would spoil the division below.
    if (ang < 1e-4f) {
        dir = Normalized(LerpUnclamped(na, nb, t));
    } else {
        float s = std::sin(ang);
        dir = na * (std::sin((1 - t) * ang) / s) + nb * (std::sin(t * ang) / s);
    }
    // Length is blended apart from direction: lengths 2 and 4 at t 0.5 give 3.
    return dir * (la + (lb - la) * t);
}

Vec3 RotateTowards(const Vec3& current, const Vec3& target, float maxRadiansDelta, float maxMagnitudeDelta) {
    float lc = glm::length(current), lt = glm::length(target);
    if (lc < kEpsilon || lt < kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
    Vec3 nc = current / lc, nt = target / lt;
    float ang = std::acos(Clamp(glm::dot(nc, nt), -1.0f, 1.0f));
    float mag = MoveTowards(lc, lt, maxMagnitudeDelta);
    // The direction has arrived, but the length still moves by its own limit.
    if (ang <= maxRadiansDelta || ang < 1e-6f) return nt * mag;
    Vec3 axis = glm::cross(nc, nt);
    // Opposite vectors have no cross product, so a perpendicular axis is picked: from Up, or from
    // Right when nc is itself nearly vertical.
    if (glm::length(axis) < 1e-6f) axis = std::fabs(nc.y) < 0.99f ? glm::cross(nc, Up) : glm::cross(nc, Right);
    Quat q = glm::angleAxis(maxRadiansDelta, glm::normalize(axis));
    return glm::normalize(q * nc) * mag;
}

// Each axis is damped alone, so maxSpeed limits each component, not the length of the velocity.
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt, float maxSpeed) {
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, dt, maxSpeed),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, dt, maxSpeed),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, dt, maxSpeed)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    Vec3 n = Normalized(axis);
    // Normalized returns length 1 or 0, so 0.5 tells them apart despite rounding.
    if (glm::dot(n, n) < 0.5f) return Identity;
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat Euler(float x, float y, float z) {
    // The rightmost factor acts first. EulerAngles takes this exact product apart, so the order
    // must change in both or neither.
    return AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward);
}

Vec3 EulerAngles(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    // Matrix of q = Ry * Rx * Rz; m[col][row].
    glm::mat3 m = glm::mat3_cast(q);
    // In this product the entry is -sin(x), so x comes back within -90..90 before wrapping: a
    // pitch of -10 reads as 350.
    float sx = -m[2][1];  // row 1, col 2
    sx = Clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Beyond about 89.2 degrees of pitch, y and z turn about nearly the same axis and the atan2
    // inputs vanish; z is then set to 0 and y carries the whole turn.
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float r) {
        float d = r * kRad2Deg;
        d = std::fmod(d, 360.0f);
        if (d < 0) d += 360.0f;
        // A tiny negative angle plus 360 can round to 360 itself, which would leave the [0, 360)
        // range.
        if (d >= 360.0f - 1e-4f) d = 0.0f;
        return d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Normalized(forward);
    if (glm::dot(f, f) < 0.5f) return Identity;
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-10f) {
        // Looking straight along `up`: keep x as the right vector.
        r = ProjectOnPlane(Right, f);
        // With f along Right the first projection is empty too, so Forward serves.
        if (glm::dot(r, r) < 1e-10f) r = ProjectOnPlane(Forward, f);
    }
    r = glm::normalize(r);
    // f and r are perpendicular unit vectors, so u needs no normalizing.
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns
    return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = Normalized(from), b = Normalized(to);
    if (glm::dot(a, a) < 0.5f || glm::dot(b, b) < 0.5f) return Identity;
    float d = glm::dot(a, b);
    if (d > 0.999999f) return Identity;
    // For opposite directions the cross product below vanishes; any axis perpendicular to a gives
    // a valid half turn.
    if (d < -0.999999f) {
        Vec3 axis = glm::cross(Right, a);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Up, a);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    Vec3 c = glm::cross(a, b);
    // (1 + cos, sin) points along the half angle, so normalizing is all that is left: for 90
    // degrees, (1, 1) is 45.
    Quat q(1 + d, c.x, c.y, c.z);
    return glm::normalize(q);
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, Clamp01(t))); }

Quat Lerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping the sign blends along the shorter way.
    Quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                               a.z + (bb.z - a.z) * t));
}

float Angle(const Quat& a, const Quat& b) {
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = std::min(d, 1.0f);
    // Differences under about 0.16 degrees read as 0, and RotateTowards then finishes on its
    // target without dividing by the angle.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegreesDelta) {
    float ang = Angle(from, to);
    if (ang == 0.0f) return to;
    return glm::normalize(glm::slerp(from, to, std::min(1.0f, maxDegreesDelta / ang)));
}

Quat Inverse(const Quat& q) { return glm::inverse(q); }

Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the rotation's columns makes scale act first, then rotation, then translation.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t, 1.0f);
    return m;
}

}  // namespace rescate::math

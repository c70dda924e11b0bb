#pragma once
// One clip of animation data: a length, a loop flag, events at given times, the displacement
// the clip gives its object (root motion) and keyframed local poses of named bones.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Names.h"

namespace rescate {

// A call by method name on the animated object's behaviours when the clip passes `time`.
struct AnimEvent {
    enum class Kind { None, Int, Float, String, Object };
    float time = 0;  // seconds from the clip's start, [0, length]
    Name function;
    Kind kind = Kind::None;
    int intValue = 0;
    float floatValue = 0;
    std::string text;  // the string argument, or the object's path below the animated object
};

template <class T>
struct AnimKey {
    float time = 0;
    T value{};
};

// Keys of one bone, sorted by time; either list may be empty (that channel is not animated).
struct BoneTrack {
    int bone = -1;  // index into the controller's bone names
    std::vector<AnimKey<Vec3>> position;
    std::vector<AnimKey<Quat>> rotation;
};

struct AnimClip {
    std::string name;
    Name id;
    float length = 1;  // seconds, > 0
    bool loop = false;
    Vec3 rootVelocity{0};  // metres per second in the object's own frame, at playback speed 1
    float rootTurn = 0;    // degrees per second about the vertical axis
    std::vector<AnimEvent> events;  // sorted by time
    std::vector<BoneTrack> tracks;

    // Time within the clip for an unwrapped play time (looping wraps, otherwise clamps).
    float Local(double playTime) const;
    // Appends the indices of the events passed while the unwrapped play time went from t0 to
    // t1, in firing order: times in (t0, t1], or [t0, t1] when `fromStart` (the state was just
    // entered). A looping clip fires an event once for every pass, however long the step.
    void EventsPassed(double t0, double t1, bool fromStart, std::vector<int>& out) const;
    // Seconds of the step [t0, t1] during which the clip is playing (a one-shot clip stops at its end).
    double PlayingTime(double t0, double t1) const;
};

Vec3 SampleKeys(const std::vector<AnimKey<Vec3>>& keys, float t);
Quat SampleKeys(const std::vector<AnimKey<Quat>>& keys, float t);

}  // namespace rescate

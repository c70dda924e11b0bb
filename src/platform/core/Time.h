#pragma once

namespace rescate {

// Game clock of a run. All values in seconds. The running totals are doubles so that they
// stay exact over a long run; a float clock falls behind by whole frames after a few days.
struct Time {
    double time = 0;              // game time at the start of this frame
    float deltaTime = 0;          // scaled frame time; the fixed step inside FixedUpdate
    double unscaledTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0;
    float timeScale = 1;          // 0 pauses play
    float maximumDeltaTime = 1.0f / 3.0f;  // a slow frame is clamped to this much game time
    int maxFixedStepsPerFrame = 8;
    int frameCount = 0;
    bool inFixedStep = false;
    double realTimeSinceStartup = 0;
};

}  // namespace rescate

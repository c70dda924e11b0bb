#pragma once
// The one place the crowd's steering is tuned, shared by NavCrowd and the raw dtCrowd benchmark
// so both do the same work.
#include <DetourCrowd.h>

namespace rescate {

// Agents steer around the neighbours within this many radii (two body widths of room) and look
// as far ahead along their corridor for shortcuts.
inline constexpr float kCrowdRangeRadii = 4.0f;
// How hard agents push apart from the neighbours in that range.
inline constexpr float kCrowdSeparationWeight = 2.0f;

// Medium quality adaptive velocity sampling.
dtObstacleAvoidanceParams CrowdAvoidanceParams();

// The same steering on a dtCrowd (the benchmark's reference).
void ConfigureCrowd(dtCrowd& crowd);
dtCrowdAgentParams CrowdAgentParams(float radius, float height, float maxSpeed, float maxAcceleration);

}  // namespace rescate

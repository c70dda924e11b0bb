#pragma once
// The one place the crowd's steering is tuned, shared by the NavigationSystem and the raw
// crowd benchmark so both measure the same work.
#include <DetourCrowd.h>

namespace rescate {

// Avoidance quality and filters of a fresh crowd.
void ConfigureCrowd(dtCrowd& crowd);
dtCrowdAgentParams CrowdAgentParams(float radius, float height, float maxSpeed, float maxAcceleration);

}  // namespace rescate

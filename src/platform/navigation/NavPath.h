#pragma once
// The answer of a path query: how far it gets and the corners to walk through.
#include <vector>

#include "platform/core/Math.h"

namespace rescate {

enum class NavPathStatus {
    Complete,  // reaches the destination
    Partial,   // ends at the reachable point nearest the destination
    Invalid,   // no path: the start or the destination is not near the mesh
};

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;  // start first, end last; empty when Invalid

    bool complete() const { return status == NavPathStatus::Complete; }
    // Metres along the corners.
    float Length() const;
};

}  // namespace rescate

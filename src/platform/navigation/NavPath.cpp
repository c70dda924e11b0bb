/*
 * Adds up the straight legs between neighbouring corners, giving 0 for fewer than two corners.
 */
#include "platform/navigation/NavPath.h"

namespace rescate {

float NavPath::Length() const {
    float d = 0;
    for (size_t i = 1; i < corners.size(); ++i) d += glm::length(corners[i] - corners[i - 1]);
    return d;
}

}  // namespace rescate

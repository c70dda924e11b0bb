#pragma once
// Triangle soups of the basic shapes, wound so that cross(b - a, c - a) points outwards.
#include <vector>

#include "platform/core/Math.h"

namespace rescate::shape_mesh {

void AppendBox(const Vec3& center, const Vec3& size, std::vector<Vec3>& vertices, std::vector<int>& indices);
// A capsule along `axis` (0, 1, 2) whose straight middle part is `segment` long; a sphere when 0.
void AppendCapsule(const Vec3& center, float radius, float segment, int axis, std::vector<Vec3>& vertices,
                   std::vector<int>& indices);

}  // namespace rescate::shape_mesh

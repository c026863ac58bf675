// Util: an otherwise empty component carrying the x-z plane form of the segment crossing.
#pragma once

#include <cstdint>

#include "core/rules/vec.h"
#include "engine/component.h"

namespace Quorvel_tangram {

/// Nothing in the game calls it; kept as the alternative crossing test of the overlap geometry.
class Util : public engine::Cloneable<Util> {
 public:
  /// Sets contractPoint to (0,0,0); 0 when a segment has no extent in x and z or the two are parallel;
  /// otherwise writes the crossing (x, 0, z) and returns 1 when it lies within both segments, else -1.
  static std::int32_t GetIntersection(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3& contractPoint);
};

}  // namespace Quorvel_tangram

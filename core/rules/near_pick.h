// Which of several small targets a press that hit none of them is meant for: the nearest within reach.
#pragma once

#include <cstdint>
#include <vector>

#include "core/rules/vec.h"

namespace Quorvel_tangram {

/// How far p lies outside r (screen units); 0 inside r or on its edge.
float distanceOutside(const engine::Rect& r, Vec2 p);

/// The index of the box nearest p, if that box lies within reach of it (distance at most reach); -1 when
/// none does. Boxes at the same distance (p inside two, or exactly midway) go to the one whose centre
/// is nearer, then to the lower index, so the answer never depends on chance.
std::int32_t nearestWithinReach(Vec2 p, const std::vector<engine::Rect>& boxes, float reach);

}  // namespace Quorvel_tangram

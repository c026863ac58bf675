// The nearest box within reach of a press, with ties settled by the nearer centre, then the order.
#include "core/rules/near_pick.h"

#include <algorithm>
#include <cmath>

namespace Quorvel_tangram {

namespace {

float centreDistance(const engine::Rect& r, Vec2 p) {
  return std::hypot(r.x + r.width / 2 - p.x, r.y + r.height / 2 - p.y);
}

}  // namespace

float distanceOutside(const engine::Rect& r, Vec2 p) {
  const float dx = std::max({r.x - p.x, 0.0f, p.x - (r.x + r.width)});
  const float dy = std::max({r.y - p.y, 0.0f, p.y - (r.y + r.height)});
  return std::hypot(dx, dy);
}

std::int32_t nearestWithinReach(Vec2 p, const std::vector<engine::Rect>& boxes, float reach) {
  std::int32_t best = -1;
  float bestDistance = 0, bestCentre = 0;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const float d = distanceOutside(boxes[i], p);
    // NaN fails every comparison, so a box with a broken position is never picked.
    if (!(d <= reach)) continue;
    const float c = centreDistance(boxes[i], p);
    if (best < 0 || d < bestDistance || (d == bestDistance && c < bestCentre)) {
      best = static_cast<std::int32_t>(i);
      bestDistance = d;
      bestCentre = c;
    }
  }
  return best;
}

}  // namespace Quorvel_tangram

// Release overlap test: vertex-inside and edge-crossing tests per pair of edges, then the containment
// tests that the pair scan cannot see (a placed piece under a larger or identical dropped piece).
#include "core/rules/overlap_test.h"

#include <string>

#include "core/rules/position_algorithm_helper.h"
#include "core/rules/triangulator.h"

namespace Quorvel_tangram {

namespace {

using Geo = PositionAlgorithmHelper;

void note(const OverlapLog& log, std::string_view line) {
  if (log.line) log.line(line);
}

// Is some point of the interior of inner strictly inside outer? Probes the centroid of every triangle
// of inner: such a point lies inside inner, so in an exact tiling it is never clear inside a neighbour.
bool interiorInside(const std::vector<Vec2>& inner, const std::vector<Vec2>& outer) {
  if (inner.size() < 4) return false;
  const std::vector<Vec2> ring(inner.begin(), inner.end() - 1);
  const std::vector<int> tris = Triangulator(ring).Triangulate();
  for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
    const Vec2 a = ring[tris[t]], b = ring[tris[t + 1]], c = ring[tris[t + 2]];
    const Vec2 centroid((a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f);
    if (Geo::strictlyInside(centroid, outer)) return true;
  }
  return false;
}

}  // namespace

std::vector<Vec2> placedOutline(const std::vector<Vec2>& outline, Vec2 cell) {
  std::vector<Vec2> placed;
  placed.reserve(outline.size());
  for (const Vec2& p : outline) placed.push_back(p + cell);
  return placed;
}

bool checkIntersection(const std::vector<std::vector<Vec2>>& tangramPoints, const std::vector<Vec2>& currentStartPoses,
                       int myId, Vec2 cGridPos, const OverlapLog& log) {
  if (myId < 0 || static_cast<std::size_t>(myId) >= tangramPoints.size()) {
    if (log.error)
      log.error("checkIntersection: piece index " + std::to_string(myId) + " is not a piece of this level (" +
                std::to_string(tangramPoints.size()) + " pieces); drop refused");
    return true;
  }
  bool result = false;
  const std::vector<Vec2> a = placedOutline(tangramPoints[myId], cGridPos);
  for (std::size_t i = 0; i < tangramPoints.size(); ++i) {
    if (static_cast<int>(i) == myId) continue;
    if (i >= currentStartPoses.size() || currentStartPoses[i].x == -1.0f) continue;
    const std::vector<Vec2> b = placedOutline(tangramPoints[i], currentStartPoses[i]);

    for (std::size_t j = 0; j + 1 < b.size(); ++j) {
      for (std::size_t k = 0; k + 1 < a.size(); ++k) {
        const bool alreadyFound = result;
        if (!Geo::pointOnBoundary(a[k], b) && Geo::IsInPolygon(a[k], b)) {
          note(log, "point inside other polygon and not on boundary.Intersected at once！");
          return true;
        }
        Vec2 scratch;
        const int code = Geo::GetIntersection(a[k], a[k + 1], b[j], b[j + 1], scratch);
        bool conflict = false;
        if (code == 1) {
          conflict = true;
          note(log, "intersected");
        } else if (code == 2) {
          if (Geo::strictlyInside(Geo::CalculatePoint(a[k], a[k + 1], 1.0f), b)) {
            conflict = true;
            note(log, "isinsideTrue");
          }
        } else if (code == 3) {
          if (Geo::strictlyInside(Geo::CalculatePoint(b[j], b[j + 1], 1.0f), a)) {
            conflict = true;
            note(log, "isinsideTrue");
          }
        }
        if (conflict) {
          result = true;
          break;
        }
        if (alreadyFound) break;
      }
    }
    if (result) continue;

    // The pair scan tests only the dropped piece's vertices; a placed piece lying wholly under the
    // dropped one (its vertices inside, or both outlines the same) must refuse the drop as well.
    for (std::size_t j = 0; j + 1 < b.size(); ++j) {
      if (Geo::strictlyInside(b[j], a)) {
        note(log, "placed polygon point inside dropped polygon and not on boundary.Intersected at once！");
        return true;
      }
    }
    if (interiorInside(b, a) || interiorInside(a, b)) {
      note(log, "polygon interior inside other polygon.Intersected at once！");
      return true;
    }
  }
  return result;
}

}  // namespace Quorvel_tangram

// Piece kinds by their outline: corner count, convexity, right angles and parallel sides.
#include "tools/levels/shape_stats.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

namespace Quorvel_tangram::levels {
namespace {

// Tallies the outline kinds of the pieces in a text file that holds one JSON level per line, and
// prints their shares on one line. Each ring loses its repeated closing point and is turned into
// edge vectors, whose integer cross and dot products decide the kind without rounding. Rings must
// run in the direction that makes convex turns positive; a reversed ring is counted as not convex.
struct P {
  long long x, y;
};

long long cross(P a, P b) { return a.x * b.y - a.y * b.x; }

std::string kindOf(const std::vector<P>& ring) {
  const std::size_t n = ring.size();
  std::vector<P> e(n);
  for (std::size_t i = 0; i < n; ++i) e[i] = {ring[(i + 1) % n].x - ring[i].x, ring[(i + 1) % n].y - ring[i].y};
  bool convex = true;
  // The test is strict, so a vertex in the middle of a straight side, with cross product 0, also
  // makes the ring count as not convex.
  for (std::size_t i = 0; i < n; ++i) convex = convex && cross(e[i], e[(i + 1) % n]) > 0;
  if (!convex) return "union (not convex)";
  if (n == 3) return "triangle";
  if (n == 4) {
    const bool par02 = cross(e[0], e[2]) == 0, par13 = cross(e[1], e[3]) == 0;
    const bool right = e[0].x * e[1].x + e[0].y * e[1].y == 0;
    const bool sameLen = e[0].x * e[0].x + e[0].y * e[0].y == e[1].x * e[1].x + e[1].y * e[1].y;
    // With both pairs of sides parallel, one corner settles all four. Edges (2, 0) and (0, 2) have
    // dot product 0 and equal squared lengths of 4, giving a square; equal sides without the right
    // angle stay a parallelogram.
    if (par02 && par13) return right ? (sameLen ? "square" : "rectangle") : "parallelogram";
    if (par02 || par13) return "trapezoid";
    return "quadrilateral";
  }
  return n == 5 ? "pentagon" : (n == 6 ? "hexagon" : "convex, 7+ corners");
}

}  // namespace

bool printShapeStats(const std::string& path, std::ostream& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::map<std::string, int> kinds;
  int levels = 0, pieces = 0, minK = 1 << 30, maxK = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // Exceptions are switched off here, so a malformed line yields a discarded value and is passed
    // over.
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.contains("p")) continue;
    ++levels;
    const int k = static_cast<int>(j["p"].size());
    pieces += k;
    minK = std::min(minK, k);
    maxK = std::max(maxK, k);
    for (const auto& piece : j["p"]) {
      std::vector<P> ring;
      for (const auto& v : piece["v"]) ring.push_back({v["x"].get<long long>(), v["y"].get<long long>()});
      if (ring.size() > 1) ring.pop_back();  // the closing point
      ++kinds[kindOf(ring)];
    }
  }
  out << path << ": " << levels << " levels, " << minK << " to " << maxK << " pieces a level;";
  for (const auto& [kind, count] : kinds) out << " " << kind << " " << count * 100 / std::max(1, pieces) << "%,";
  out << " of " << pieces << " pieces\n";
  return true;
}

}  // namespace Quorvel_tangram::levels

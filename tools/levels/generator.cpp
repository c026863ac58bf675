// Level generation: partition the board, polish the pieces, and keep only uniquely solvable results.
#include "tools/levels/generator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include <nlohmann/json.hpp>

#include "scenes/layout.h"
#include "tools/levels/exact_cover.h"
#include "tools/levels/partition.h"
#include "tools/levels/rng.h"

namespace Quorvel_tangram::levels {
namespace {

// One stretch of a file: levels from `from` on get an n x n board and k0 pieces, rising to k1 at the
// stretch's end.
struct Stretch {
  int from;
  int n;
  int k0, k1;
};
// One row for each difficulty. The stretches in a row must start at 0 and ascend, because
// levelPlan() walks them in order.
constexpr Stretch kSchedule[5][3] = {
    {{0, 5, 4, 4}, {36, 5, 5, 5}, {62, 5, 5, 5}},         {{0, 5, 6, 6}, {24, 6, 6, 6}, {48, 6, 7, 7}},
    {{0, 6, 8, 8}, {20, 7, 8, 8}, {44, 7, 9, 9}},         {{0, 8, 9, 9}, {16, 8, 10, 10}, {32, 8, 11, 11}},
    {{0, 9, 11, 12}, {16, 10, 12, 13}, {32, 10, 13, 14}},
};

// Each quarter turn moves the bottom-left cell to the bottom right and the bottom atom to the
// right one. The mirror comes after the turns and swaps right and left atoms, leaving bottom and
// top as they are.
Atom transformed(Atom a, int n, int rotations, bool mirror) {
  for (int r = 0; r < rotations; ++r) a = {n - 1 - a.y, a.x, (a.t + 1) % 4};
  if (mirror) a = {n - 1 - a.x, a.y, a.t % 2 == 1 ? 4 - a.t : a.t};
  return a;
}

double maxArea(const Partition& part) {
  double m = 0;
  for (int p = 0; p < part.k(); ++p) m = std::max(m, part.area(p));
  return m;
}
double minArea(const Partition& part) {
  double m = 1e9;
  for (int p = 0; p < part.k(); ++p) m = std::min(m, part.area(p));
  return m;
}

}  // namespace

// Largest bounding-box side, in cells, that a piece may have and still fit the tray. The result is
// the tighter of the width and height limits.
int maxPieceSide(int n, int k) {
  // The tray scales every piece by slotW / 3, so a piece fits its slot while its full size is at most
  // 3 world units wide and its height keeps clear of the next row.
  const int rows = (k + 6) / 7;
  const int perRow = rows == 1 ? k : 7;
  const double slotW = (layout::kTrayWidth - (perRow + 1) * 0.2) / perRow;
  const double shrink = slotW / 3.0;
  const double cell = layout::kBoardWidth / n;
  const double slotH = layout::kTrayHeight / (rows + 1);
  // The small addition stops a quotient that should be whole from being floored to one less
  // through rounding.
  const int byWidth = static_cast<int>(std::floor(3.0 / cell + 1e-9));
  // With one row a piece may fill its slot's height; with more it must stay clear of the next row.
  const double rowsOfCells = slotH / (shrink * cell);
  const int byHeight = static_cast<int>(std::floor(rows == 1 ? rowsOfCells + 1e-9 : rowsOfCells - 1e-6));
  return std::min(byWidth, byHeight);
}

// Needs a difficulty within the schedule and an index below that difficulty's level count. The
// random bias depends only on these two, so a plan is the same for every master seed.
LevelPlan levelPlan(int difficulty, int index) {
  LevelPlan s;
  s.difficulty = difficulty;
  s.index = index;
  int st = 0;
  while (st < 2 && index >= kSchedule[difficulty][st + 1].from) ++st;
  const Stretch& r = kSchedule[difficulty][st];
  const int end = st < 2 ? kSchedule[difficulty][st + 1].from : kLevelCounts[difficulty];
  s.n = r.n;
  // Splits the stretch evenly among its piece counts. At difficulty 4 the first stretch runs from
  // 0 to 16 with 11 to 12 pieces: index 7 gives 11 + 14 / 16 = 11, index 8 gives 11 + 16 / 16 =
  // 12.
  s.k = r.k0 + (r.k1 - r.k0 + 1) * (index - r.from) / (end - r.from);
  s.cut = s.n >= 6;
  Rng rng(mixSeed(difficulty, index, 77));
  s.diagonalBias = 0.3 + 0.4 * rng.unit();
  return s;
}

// Builds a key that is equal for levels with the same set of pieces, whichever way the whole board
// is turned or mirrored. It keeps the smallest of the eight variants.
LevelLook levelLook(int n, const std::vector<Shape>& piecesOnBoard) {
  LevelLook best;
  for (int r = 0; r < 4; ++r)
    for (int m = 0; m < 2; ++m) {
      LevelLook look;
      for (const Shape& s : piecesOnBoard) {
        Shape moved;
        for (const Atom& a : s) moved.push_back(transformed(a, n, r, m == 1));
        // Dropping the position means that two different arrangements of the same pieces share one
        // look.
        moved = atOrigin(moved);
        std::vector<int> ids;
        for (const Atom& a : moved) ids.push_back(atomIndex(n, a));
        look.push_back(ids);
      }
      // Sorting makes the key independent of piece numbering.
      std::sort(look.begin(), look.end());
      if (best.empty() || look < best) best = look;
    }
  return best;
}

namespace {

// One attempt: a partition from the attempt's own seed, kicked until its tiling is unique; empty when
// it fails or its look is taken.
std::optional<std::pair<GeneratedLevel, LevelLook>> tryAttempt(const LevelPlan& plan, std::uint64_t masterSeed,
                                                               int attempt,
                                                               const std::function<bool(const LevelLook&)>& taken) {
  {
    // Mixing in level and attempt gives each try its own random stream, so one attempt can be
    // repeated without running those before it. The level term stays distinct while indexes are
    // below 1000.
    const std::uint64_t seed = mixSeed(masterSeed, plan.difficulty * 1000 + plan.index, attempt);
    Rng rng(seed);
    // Mid-sized boards alternate between cuts and grown regions; large ones are cut.
    const bool cut = plan.cut && (plan.n >= 8 || attempt % 2 == 0);
    ShapeGoals goals;
    goals.maxSide = maxPieceSide(plan.n, plan.k);
    goals.targetArea = double(plan.n) * plan.n / plan.k;
    goals.maxCorners = cut ? 6 : 7;
    goals.maxElongation = 4.0;
    if (!cut) {  // vary the look from level to level: rounder or more angular pieces
      goals.compactness = 0.3 + 1.1 * rng.unit();
      goals.corners = 0.3 + 2.5 * rng.unit();
    }
    Partition part(plan.n, plan.k);
    if (cut) {
      if (!cutRegions(part, rng, goals, plan.diagonalBias)) return std::nullopt;
    } else {
      if (!growRegions(part, rng)) return std::nullopt;
      part.anneal(rng, goals, (200 + rng.below(1500)) * plan.k, 3.0 + 7.0 * rng.unit());
    }
    // Each round tests the partition and either returns a level, gives up the attempt, or disturbs
    // the flagged pieces and tries again.
    for (int repair = 0; repair < 30; ++repair) {
      std::vector<bool> flagged(plan.k, false);
      bool bad = false;
      std::vector<Shape> shapes(plan.k);
      std::vector<IPoint> origins(plan.k);
      for (int p = 0; p < plan.k; ++p) {
        shapes[p] = atOrigin(part.atomsOf(p), &origins[p]);
        if (!part.acceptable(p, goals)) flagged[p] = bad = true;
      }
      for (int p = 0; p < plan.k; ++p)
        for (int q = p + 1; q < plan.k; ++q)
          if (shapes[p] == shapes[q]) flagged[p] = flagged[q] = bad = true;
      // Tighter than the ratio of 3 that the level checker allows. Areas 2 and 5 pass, as 5 is
      // below 5.2; 2 and 5.5 do not, and every piece at either extreme is flagged.
      if (maxArea(part) > 2.6 * minArea(part)) {
        for (int p = 0; p < plan.k; ++p) {
          const double a = part.area(p);
          if (a == maxArea(part) || a == minArea(part)) flagged[p] = true;
        }
        bad = true;
      }
      if (!bad) {
        const TilingCount tc = countTilings(plan.n, shapes, 2, 2'000'000);
        if (tc.count == 1 && !tc.aborted) {
          std::vector<Shape> onBoard(plan.k);
          for (int p = 0; p < plan.k; ++p) onBoard[p] = part.atomsOf(p);
          const LevelLook look = levelLook(plan.n, onBoard);
          // A look already in use ends the attempt, and the caller moves on to the next seed.
          if (taken(look)) break;
          GeneratedLevel level;
          level.plan = plan;
          level.seed = seed;
          level.attempt = attempt;
          level.cut = cut;
          for (int p = 0; p < plan.k; ++p) {
            auto ring = outlineOf(shapes[p]);
            if (!ring) break;
            level.pieces.push_back({*ring, origins[p]});
          }
          // Catches the break above: a piece without an outline leaves the list short.
          if (static_cast<int>(level.pieces.size()) != plan.k) break;
          return std::pair{level, look};
        }
        if (tc.aborted) break;
        // Pieces that sit elsewhere in a found tiling are the ones that make it ambiguous, so only
        // they are flagged.
        for (const Tiling& t : tc.tilings)
          for (int p = 0; p < plan.k; ++p)
            if (!(t[p] == origins[p])) flagged[p] = true;
      }
      // Kick the pieces at fault, then let a short cool-down smooth them without undoing the kick.
      part.perturb(rng, goals, 1 + rng.below(2), flagged);
      part.anneal(rng, goals, 20 * plan.k, 0.5, flagged);
    }
  }
  return std::nullopt;
}

}  // namespace

// Lower is better. A triangle adds nothing for its corners, while an L with six corners, one of
// them inward, adds 2 + 0.5 * 3 = 3.5. A largest area twice the smallest adds another 3.
double lookScore(const GeneratedLevel& level) {
  double score = 0, lo = 1e9, hi = 0;
  for (const GeneratedPiece& p : level.pieces) {
    const std::size_t m = p.outline.size();
    int inward = 0;
    for (std::size_t i = 0; i < m; ++i) {
      const IPoint u = p.outline[i], v = p.outline[(i + 1) % m], w = p.outline[(i + 2) % m];
      // A negative cross product is a right turn, which is an inward corner on a counter-clockwise
      // outline. The outline does not repeat its first point, hence the wrap by modulo.
      inward += (v.x - u.x) * (w.y - v.y) - (v.y - u.y) * (w.x - v.x) < 0;
    }
    score += 2.0 * inward + 0.5 * double(m - 3);
    const double a = 0.5 * static_cast<double>(twiceArea(p.outline));
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  return score + 3.0 * (hi / lo - 1.0);
}

// Collects distinct candidates until there are enough or the attempts run out, then returns the
// one with the lowest score. Having fewer candidates than requested is not a failure; having none
// is.
std::optional<GeneratedLevel> generateLevel(const LevelPlan& plan, std::uint64_t masterSeed, std::set<LevelLook>* seen,
                                            int candidates, int maxAttempts) {
  std::vector<std::pair<GeneratedLevel, LevelLook>> found;
  // Checks the candidates found so far as well as seen, so that the choice is between different
  // looks. A null seen skips the check against earlier levels.
  auto taken = [&](const LevelLook& look) {
    if (seen && seen->count(look)) return true;
    for (const auto& f : found)
      if (f.second == look) return true;
    return false;
  };
  for (int attempt = 0; attempt < maxAttempts && static_cast<int>(found.size()) < candidates; ++attempt)
    if (auto level = tryAttempt(plan, masterSeed, attempt, taken)) found.push_back(std::move(*level));
  if (found.empty()) return std::nullopt;
  // The most tangram-like candidate: convex pieces with few corners, of similar sizes.
  std::size_t best = 0;
  // The strict comparison keeps the earlier candidate on a tie, so the result is repeatable.
  for (std::size_t i = 1; i < found.size(); ++i)
    if (lookScore(found[i].first) < lookScore(found[best].first)) best = i;
  // Only the chosen look is recorded; rejected candidates stay available to later levels.
  if (seen) seen->insert(found[best].second);
  return found[best].first;
}

// A negative limit means the whole file. One level that cannot be made discards all the text, so
// callers never receive a partial file.
std::optional<std::string> generateFile(int difficulty, std::uint64_t masterSeed, int limit, std::string* error) {
  std::string text;
  std::set<LevelLook> seen;  // levels of one file never repeat a look
  for (int i = 0; i < kLevelCounts[difficulty] && (limit < 0 || i < limit); ++i) {
    const LevelPlan plan = levelPlan(difficulty, i);
    const auto level = generateLevel(plan, masterSeed, &seen, kCandidates);
    if (!level) {
      if (error)
        *error = "level " + std::to_string(i) + " (" + std::to_string(plan.n) + "x" + std::to_string(plan.n) + ", " +
                 std::to_string(plan.k) + " pieces): no unique level found";
      return std::nullopt;
    }
    text += levelLine(*level, masterSeed) + "\n";
  }
  return text;
}

// Writes one level as a single line of compact JSON, which lets a file be read line by line.
std::string levelLine(const GeneratedLevel& level, std::uint64_t masterSeed) {
  using nlohmann::json;
  json params = {{"seed", masterSeed},
                 {"attemptSeed", level.seed},
                 {"attempt", level.attempt},
                 {"method", level.cut ? "cut" : "grow"},
                 {"size", level.plan.n},
                 {"pieces", level.plan.k},
                 {"diagonalBias", std::round(level.plan.diagonalBias * 100) / 100}};
  json pieces = json::array();
  for (const GeneratedPiece& p : level.pieces) {
    json v = json::array();
    for (const IPoint& q : p.outline) v.push_back({{"x", q.x}, {"y", q.y}});
    // Repeats the first corner, because readers such as the level checker expect a closed ring.
    v.push_back({{"x", p.outline.front().x}, {"y", p.outline.front().y}});
    pieces.push_back({{"v", v}, {"o", {{"x", p.origin.x}, {"y", p.origin.y}}}});
  }
  // The order inside "b" is part of the format: the contact sheet reads the board size from its
  // third element.
  json line = {
      {"b", json::array({json{{"format", kFormatVersion}}, params, json{{"x", level.plan.n}, {"y", level.plan.n}}})},
      {"p", pieces}};
  return line.dump();
}

}  // namespace Quorvel_tangram::levels

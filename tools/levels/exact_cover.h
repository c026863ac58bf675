// Counts the ways a set of pieces tiles a square board by grid translations (exact cover on atoms).
#pragma once

#include <vector>

#include "tools/levels/grid.h"

namespace Quorvel_tangram::levels {

/// One tiling: for each piece, the translation of its shape (as given) in cells.
using Tiling = std::vector<IPoint>;

/// Result of a tiling search.
struct TilingCount {
  int count = 0;                ///< tilings found, stopped at the limit
  std::vector<Tiling> tilings;  ///< the tilings found, in search order
  bool aborted = false;         ///< the node budget ran out before the search finished
};

/// Finds up to limit tilings of the n x n board by all the shapes, each used once, each moved by
/// whole cells only. Two pieces of the same shape swapped count as two tilings. maxNodes bounds the
/// search (0: no bound); n is at most 16.
TilingCount countTilings(int n, const std::vector<Shape>& pieces, int limit, long long maxNodes = 0);

}  // namespace Quorvel_tangram::levels

// A square board cut into pieces: one piece label per atom, half-cell moves and the look's cost.
#pragma once

#include <vector>

#include "tools/levels/grid.h"
#include "tools/levels/rng.h"

namespace Quorvel_tangram::levels {

/// What a good piece looks like; weights of the annealing cost.
struct ShapeGoals {
  int maxSide = 3;             ///< largest bounding-box width and height in cells (the tray slot's limit)
  double targetArea = 4.0;     ///< board area / piece count, in cells
  double compactness = 1.0;    ///< weight of perimeter^2 / area
  double corners = 1.5;        ///< weight of each vertex beyond three
  double balance = 12.0;       ///< weight of the squared relative area deviation
  int maxCorners = 8;          ///< a piece with more vertices is refused
  double maxElongation = 5.0;  ///< area / width^2 above this is a strip, refused
};

/// Smallest width of a ring over the four directions of its edges (exact for convex rings).
double minWidth(const std::vector<IPoint>& ring);

/// Label per atom of an n x n board; labels 0..k-1, -1 for not yet assigned.
class Partition {
 public:
  Partition(int n, int k);

  int n() const { return n_; }
  int k() const { return k_; }
  int label(Atom a) const { return labels_[atomIndex(n_, a)]; }
  void set(Atom a, int piece) { labels_[atomIndex(n_, a)] = piece; }
  bool inside(Atom a) const { return a.x >= 0 && a.y >= 0 && a.x < n_ && a.y < n_; }

  /// The atoms of piece p in board cells.
  Shape atomsOf(int p) const;
  /// Area of piece p in cells.
  double area(int p) const;
  /// True when every piece is one simple polygon with corners on grid points.
  bool allValid() const;

  /// Cost of piece p under the goals; a huge value for an invalid piece.
  double pieceCost(int p, const ShapeGoals& g) const;
  /// True when piece p meets the goals' hard limits: valid outline, corners, elongation, size.
  bool acceptable(int p, const ShapeGoals& g) const;
  /// Sum of the piece costs.
  double totalCost(const ShapeGoals& g) const;

  /// Anneals with random half-cell moves for the given number of steps, from temperature t0 down to
  /// about zero; restrict limits the moves to pieces flagged true (empty: all pieces).
  void anneal(Rng& rng, const ShapeGoals& g, int steps, double t0, const std::vector<bool>& restrict = {});

  /// Makes the given number of random half-cell moves that keep both pieces acceptable, each touching
  /// a piece flagged in restrict (empty: any): a kick out of a second tiling.
  void perturb(Rng& rng, const ShapeGoals& g, int moves, const std::vector<bool>& restrict);

  /// Number of pieces whose bounding box exceeds the goals' maximum side.
  int oversize(const ShapeGoals& g) const;

 private:
  // A random half cell and a neighbouring piece to give it to; false when the draw finds none.
  bool propose(Rng& rng, Atom& h0, Atom& h1, int& from, int& to) const;

  int n_;
  int k_;
  std::vector<int> labels_;
};

/// Fills a partition by growing k regions over half-cells from random seeds; false when the grown
/// pieces are not all valid.
bool growRegions(Partition& part, Rng& rng);

/// Fills a partition by cutting the board along straight grid and 45-degree lines through grid points
/// into k convex pieces; diagonalBias in [0, 1] is the share of 45-degree cuts.
bool cutRegions(Partition& part, Rng& rng, const ShapeGoals& g, double diagonalBias);

}  // namespace Quorvel_tangram::levels

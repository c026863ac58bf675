// Board geometry on quarter-cell triangles: atoms, shapes made of them, and their outlines.
#pragma once

#include <optional>
#include <vector>

namespace Quorvel_tangram::levels {

/// Quarter of a unit cell cut by both diagonals: 0 bottom, 1 right, 2 top, 3 left. Every piece whose
/// vertices lie on grid points and whose edges follow grid lines or cell diagonals is a union of these.
struct Atom {
  int x = 0;  ///< cell column
  int y = 0;  ///< cell row
  int t = 0;  ///< quarter 0..3
  auto operator<=>(const Atom&) const = default;
};

/// Integer point, in grid units or in doubled units (where cell centres are integers).
struct IPoint {
  int x = 0;
  int y = 0;
  auto operator<=>(const IPoint&) const = default;
};

/// Index of an atom on an n-column board; the order (row, column, quarter) is kept by translations,
/// which the exact-cover search relies on.
inline int atomIndex(int n, Atom a) { return (a.y * n + a.x) * 4 + a.t; }
/// Inverse of atomIndex.
inline Atom atomAt(int n, int index) { return {(index / 4) % n, (index / 4) / n, index % 4}; }

/// The atom across the outer (grid-line) edge of a, in the neighbouring cell.
Atom outerNeighbour(Atom a);

/// A set of atoms, kept sorted in atomIndex order.
using Shape = std::vector<Atom>;

/// Sorts and removes duplicates.
void normalizeOrder(Shape& s);
/// Cell bounding box of a shape: min corner and max corner (exclusive), in grid units.
void cellBounds(const Shape& s, IPoint& lo, IPoint& hi);
/// The shape moved so that its cell bounding box starts at (0, 0).
Shape atOrigin(const Shape& s, IPoint* shift = nullptr);
/// The shape moved by (dx, dy) cells.
Shape translated(const Shape& s, int dx, int dy);

/// The outline of a shape as a counter-clockwise ring in grid units, without repeated closing point
/// and without collinear points, starting at its lowest, then leftmost vertex. Empty when the shape is
/// not one simple polygon with every vertex on a grid point (disconnected, holed, pinched, or with a
/// corner at a cell centre).
std::optional<std::vector<IPoint>> outlineOf(const Shape& s);

/// A point with real coordinates, in grid units.
struct DPoint {
  double x = 0;
  double y = 0;
};

/// The atoms whose centroid lies inside the ring (even-odd rule; the ring may repeat its first point),
/// over the cells [lo, hi). Exact for rings whose edges follow grid lines and cell diagonals, since no
/// atom centroid lies on such an edge.
Shape atomsInsideRing(const std::vector<DPoint>& ring, IPoint lo, IPoint hi);

/// Twice the signed area of a ring (shoelace), positive for counter-clockwise.
long long twiceArea(const std::vector<IPoint>& ring);

}  // namespace Quorvel_tangram::levels

// Boxes of a kept-cell grid whose columns along z are all kept or all empty, merged without cell boxes.
#pragma once

#include <array>
#include <vector>

#include "core/rules/vec.h"

namespace Quorvel_tangram::compound {

/// One resulting box: centre and size as the box colliders get them.
struct BoxShape {
  Vec3 center;
  Vec3 size;
};

/// The kept cells of an n x n x n grid: kept[(x * n + y) * n + z] is 1 for a kept cell. A cell's centre
/// is (axisCentres[0][x], axisCentres[1][y], axisCentres[2][z]); every cell has the size cellSize.
struct KeptGrid {
  int n = 0;
  const std::vector<char>* kept = nullptr;
  std::array<std::vector<float>, 3> axisCentres;
  Vec3 cellSize;
};

/// True when every column along z is either fully kept or fully empty (a mesh flat in z gives this).
bool columnsAreUniform(const KeptGrid& grid);

/// For a grid with uniform columns: the same boxes, in the same order and with the same centres and sizes
/// (bit for bit), as mergeBoxes gives for the grid's cell boxes in grid order. Merges in x and y act alike
/// on every run of z cells, and merges in z alike on every x-y block, so the merging runs once on the x-y
/// plane and once on one column; a box's centre is then summed over its cells in the order the merge tree
/// of the full grid would walk them.
std::vector<BoxShape> mergeUniformColumns(const KeptGrid& grid);

}  // namespace Quorvel_tangram::compound

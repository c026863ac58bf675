// Merging a grid of full or empty z columns as one merge on the x-y plane and one along a column.
#include "core/rules/collider_boxes_layered.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/rules/collider_boxes.h"

namespace Quorvel_tangram::compound {

namespace {

// A box of one of the two lower-dimensional merges: cells and merged boxes, like Box, by index.
struct Node {
  int parent = -1;
  int child[2] = {-1, -1};
  int lo[2] = {0, 0};
  int hi[2] = {0, 0};
  int cells = 1;
  int created = 0;  // the merge pass that made it; 0 for a cell
  std::uint32_t listed = 0;
};

// The merge of the cells of an n x n plane (dims 2) or of an n-cell column (dims 1), step for step as
// mergeBoxes runs it on the full grid.
class Layer {
 public:
  Layer(int dims, int n) : dims_(dims), n_(n), cellAt_(dims == 2 ? std::size_t(n) * n : std::size_t(n), -1) {
    // n cells make at most n - 1 merged boxes.
    nodes_.reserve(2 * cellAt_.size());
    rootHint_.reserve(2 * cellAt_.size());
    list.reserve(cellAt_.size());
  }

  void addCell(int a, int b) {
    Node node;
    node.lo[0] = node.hi[0] = a;
    node.lo[1] = node.hi[1] = b;
    cellAt_[dims_ == 2 ? std::size_t(a) * n_ + b : std::size_t(a)] = int(nodes_.size());
    list.push_back(int(nodes_.size()));
    rootHint_.push_back(int(nodes_.size()));
    nodes_.push_back(node);
  }

  // One pass in direction d (components of this layer's axes); true when something merged.
  bool pass(const int d[2], int passNumber) {
    bool merged = false;
    for (int b : list) {
      if (tryMerge(b, d, passNumber)) merged = true;
    }
    if (merged) {
      std::vector<int> roots;
      roots.reserve(list.size());
      for (int b : list) {
        const int r = root(b);
        if (nodes_[std::size_t(r)].listed == std::uint32_t(passNumber)) continue;
        nodes_[std::size_t(r)].listed = std::uint32_t(passNumber);
        roots.push_back(r);
      }
      list.swap(roots);
    }
    return merged;
  }

  const Node& node(int i) const { return nodes_[std::size_t(i)]; }
  std::vector<int> list;  // the current boxes, in the order of the full grid's list

 private:
  // Follows Parent up; rootHint_ points at an ancestor (itself for a root) and is shortened on the way.
  int root(int b) {
    while (rootHint_[std::size_t(b)] != b) {
      const int up = rootHint_[std::size_t(rootHint_[std::size_t(b)])];
      rootHint_[std::size_t(b)] = up;
      b = up;
    }
    return b;
  }
  int cellAt(const int p[2]) const {
    for (int a = 0; a < dims_; ++a) {
      if (p[a] < 0 || p[a] >= n_) return -1;
    }
    return cellAt_[dims_ == 2 ? std::size_t(p[0]) * n_ + p[1] : std::size_t(p[0])];
  }
  // As tryMerge: one cell next to b's face decides (b is a solid block).
  bool tryMerge(int b, const int d[2], int passNumber) {
    const Node nb = nodes_[std::size_t(b)];
    if (nb.parent >= 0) return false;
    int next[2] = {0, 0};
    for (int a = 0; a < dims_; ++a) next[a] = d[a] > 0 ? nb.hi[a] + 1 : d[a] < 0 ? nb.lo[a] - 1 : nb.lo[a];
    const int c = cellAt(next);
    if (c < 0) return false;
    const int r = root(c);
    if (r == b) return false;
    const Node nr = nodes_[std::size_t(r)];
    for (int a = 0; a < dims_; ++a) {
      if (d[a] != 0) continue;
      if (nr.hi[a] - nr.lo[a] != nb.hi[a] - nb.lo[a] || nr.lo[a] != nb.lo[a]) return false;
    }
    Node m;
    m.child[0] = b;
    m.child[1] = r;
    for (int a = 0; a < 2; ++a) {
      m.lo[a] = std::min(nb.lo[a], nr.lo[a]);
      m.hi[a] = std::max(nb.hi[a], nr.hi[a]);
    }
    m.cells = nb.cells + nr.cells;
    m.created = passNumber;
    const int mi = int(nodes_.size());
    nodes_.push_back(m);
    rootHint_.push_back(mi);
    nodes_[std::size_t(b)].parent = mi;
    nodes_[std::size_t(r)].parent = mi;
    rootHint_[std::size_t(b)] = mi;
    rootHint_[std::size_t(r)] = mi;
    return true;
  }

  int dims_;
  int n_;
  std::vector<int> cellAt_;
  std::vector<Node> nodes_;
  std::vector<int> rootHint_;
};

// The cell centre coordinates of a box of one layer (x and y for the plane, z for a column) in
// depth-first order, made on first use.
class Leaves {
 public:
  Leaves(const Layer& layer, const KeptGrid& grid, int firstAxis, int axes)
      : layer_(layer), grid_(grid), firstAxis_(firstAxis), axes_(axes) {}
  /// Valid until the next call.
  std::span<const float> of(int b) {
    if (std::size_t(b) >= first_.size()) first_.resize(std::size_t(b) + 1, -1);
    if (first_[std::size_t(b)] < 0) {
      first_[std::size_t(b)] = std::ptrdiff_t(pool_.size());
      walk(b);
    }
    const std::size_t begin = std::size_t(first_[std::size_t(b)]);
    return {pool_.data() + begin, std::size_t(layer_.node(b).cells * axes_)};
  }

 private:
  void walk(int b) {
    const Node& node = layer_.node(b);
    if (node.created == 0) {
      for (int a = 0; a < axes_; ++a)
        pool_.push_back(grid_.axisCentres[std::size_t(firstAxis_ + a)][std::size_t(node.lo[a])]);
      return;
    }
    walk(node.child[0]);
    walk(node.child[1]);
  }
  const Layer& layer_;
  const KeptGrid& grid_;
  int firstAxis_, axes_;
  std::vector<std::ptrdiff_t> first_;  // start in pool_ of a box's coordinates, -1 before first use
  std::vector<float> pool_;
};

// The box of plane box p and column box z was made by the later of the two merges that made p and z:
// its children are the boxes of that merge's children with the other one. Adds the cell centres in
// depth-first order, as Box::center does; below a plane cell (or a column cell) only the other layer's
// cells remain, in their own depth-first order.
struct CentreSum {
  const Layer& plane;
  const Layer& column;
  const KeptGrid& grid;
  Leaves planeLeaves{plane, grid, 0, 2};
  Leaves columnLeaves{column, grid, 2, 1};

  void add(int p, int z, Vec3& sum) {
    const Node& np = plane.node(p);
    const Node& nz = column.node(z);
    if (np.created == 0) {
      const float x = grid.axisCentres[0][std::size_t(np.lo[0])], y = grid.axisCentres[1][std::size_t(np.lo[1])];
      float sx = sum.x, sy = sum.y, sz = sum.z;
      for (float zc : columnLeaves.of(z)) {
        sx = sx + x;
        sy = sy + y;
        sz = sz + zc;
      }
      sum = Vec3(sx, sy, sz);
    } else if (nz.created == 0) {
      const float zc = grid.axisCentres[2][std::size_t(nz.lo[0])];
      const std::span<const float> xy = planeLeaves.of(p);
      float sx = sum.x, sy = sum.y, sz = sum.z;
      for (std::size_t i = 0; i < xy.size(); i += 2) {
        sx = sx + xy[i];
        sy = sy + xy[i + 1];
        sz = sz + zc;
      }
      sum = Vec3(sx, sy, sz);
    } else if (np.created > nz.created) {
      add(np.child[0], z, sum);
      add(np.child[1], z, sum);
    } else {
      add(p, nz.child[0], sum);
      add(p, nz.child[1], sum);
    }
  }
};

}  // namespace

bool columnsAreUniform(const KeptGrid& grid) {
  const int n = grid.n;
  if (n <= 0) return true;  // no cells
  const std::vector<char>& kept = *grid.kept;
  // A column is uniform when it equals itself shifted by one cell.
  for (std::size_t column = 0; column < std::size_t(n) * n; ++column) {
    const char* cells = kept.data() + column * std::size_t(n);
    if (std::memcmp(cells, cells + 1, std::size_t(n) - 1) != 0) return false;
  }
  return true;
}

std::vector<BoxShape> mergeUniformColumns(const KeptGrid& grid) {
  const int n = grid.n;
  if (n <= 0) return {};
  Layer plane(2, n), column(1, n);
  for (int x = 0; x < n; ++x) {
    for (int y = 0; y < n; ++y) {
      if ((*grid.kept)[(std::size_t(x) * n + y) * n]) plane.addCell(x, y);
    }
  }
  if (plane.list.empty()) return {};
  for (int z = 0; z < n; ++z) column.addCell(z, 0);

  // The full grid's list is ordered by plane box, then column box; both lists keep that order.
  int passNumber = 0;
  bool merged = false;
  do {
    for (const Vector3Int& d : kMergeDirections) {
      ++passNumber;
      if (d.Z == 0) {
        const int dd[2] = {d.X, d.Y};
        merged = plane.pass(dd, passNumber);
      } else {
        const int dd[2] = {d.Z, 0};
        merged = column.pass(dd, passNumber);
      }
    }
  } while (merged);

  CentreSum centres{plane, column, grid};
  std::vector<BoxShape> out;
  out.reserve(plane.list.size() * column.list.size());
  for (int p : plane.list) {
    const Node& np = plane.node(p);
    for (int z : column.list) {
      const Node& nz = column.node(z);
      const Vector3Int g{np.hi[0] - np.lo[0] + 1, np.hi[1] - np.lo[1] + 1, nz.hi[0] - nz.lo[0] + 1};
      BoxShape shape;
      shape.size = {grid.cellSize.x * static_cast<float>(g.X), grid.cellSize.y * static_cast<float>(g.Y),
                    grid.cellSize.z * static_cast<float>(g.Z)};
      if (np.cells * nz.cells == 1) {
        shape.center = {grid.axisCentres[0][std::size_t(np.lo[0])], grid.axisCentres[1][std::size_t(np.lo[1])],
                        grid.axisCentres[2][std::size_t(nz.lo[0])]};
      } else {
        Vec3 sum(0, 0, 0);
        centres.add(p, z, sum);
        const float count = static_cast<float>(np.cells * nz.cells);
        shape.center = Vec3(sum.x / count, sum.y / count, sum.z / count);
      }
      out.push_back(shape);
    }
  }
  return out;
}

}  // namespace Quorvel_tangram::compound

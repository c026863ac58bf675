// Cell boxes and their merging: only roots merge, and only with a root of the same face rectangle.
#include "core/collider_boxes.h"

#include <algorithm>
#include <unordered_set>

namespace Quorvel_tangram::compound {

// Joins grid cells into larger solid rectangular blocks. Cells are first made in a BoxArray, which
// owns the boxes and so must outlive the returned pointers. mergeBoxes then tries the directions
// below in order, and tryMerge looks up neighbours in the array and climbs their Parent links to
// the block they now belong to. Merging grows a binary tree: it adds a parent above two finished
// boxes, so the geometry a Box derives from its children can stay cached.
const std::array<Vector3Int, 6> kMergeDirections = {
    Vector3Int{1, 0, 0}, Vector3Int{0, 1, 0}, Vector3Int{0, 0, 1},
    Vector3Int{-1, 0, 0}, Vector3Int{0, -1, 0}, Vector3Int{0, 0, -1}};

BoxArray::BoxArray(Vector3Int length)
    : length_(length),
      cells_(static_cast<std::size_t>(std::max(0, length.X)) * std::max(0, length.Y) * std::max(0, length.Z), nullptr) {}

Box* BoxArray::at(Vector3Int p) const {
  if (p.X < 0 || p.Y < 0 || p.Z < 0 || p.X >= length_.X || p.Y >= length_.Y || p.Z >= length_.Z) return nullptr;
  return cells_[(static_cast<std::size_t>(p.X) * length_.Y + p.Y) * length_.Z + p.Z];
}

// A cell outside the grid still gets an owned box, but at() will not find it. Storing centre and
// size here ends the recursion in size() and center().
Box* BoxArray::makeCell(Vector3Int cell, Vec3 center, Vec3 size) {
  auto box = std::make_unique<Box>();
  box->boxes = this;
  box->lastLevelGridPos = cell;
  box->center_ = center;
  box->size_ = size;
  Box* raw = box.get();
  owned_.push_back(std::move(box));
  if (cell.X >= 0 && cell.Y >= 0 && cell.Z >= 0 && cell.X < length_.X && cell.Y < length_.Y && cell.Z < length_.Z) {
    cells_[(static_cast<std::size_t>(cell.X) * length_.Y + cell.Y) * length_.Z + cell.Z] = raw;
  }
  return raw;
}

// Both arguments must be roots, because their Parent is overwritten unchecked. The grid keeps
// pointing at the cell boxes, so a lookup reaches the new block only through Root().
Box* BoxArray::merge(Box* a, Box* b) {
  auto box = std::make_unique<Box>();
  box->boxes = this;
  box->Children = {a, b};
  a->Parent = box.get();
  b->Parent = box.get();
  Box* raw = box.get();
  owned_.push_back(std::move(box));
  return raw;
}

const std::vector<Box*>& Box::lastLevelBoxes() {
  if (lastLevelBoxes_.empty()) {
    if (isCell()) {
      lastLevelBoxes_.push_back(this);
    } else {
      // The depth-first walk of a merged box is its first child's walk followed by its second's.
      const auto& a = Children[0]->lastLevelBoxes();
      const auto& b = Children[1]->lastLevelBoxes();
      lastLevelBoxes_.reserve(a.size() + b.size());
      lastLevelBoxes_.insert(lastLevelBoxes_.end(), a.begin(), a.end());
      lastLevelBoxes_.insert(lastLevelBoxes_.end(), b.begin(), b.end());
    }
  }
  return lastLevelBoxes_;
}

Vector3Int Box::MinGridPos() {
  if (!minGridPos_) {
    if (isCell()) {
      minGridPos_ = *lastLevelGridPos;
    } else {
      const Vector3Int a = Children[0]->MinGridPos(), b = Children[1]->MinGridPos();
      minGridPos_ = Vector3Int{std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z)};
    }
  }
  return *minGridPos_;
}

Vector3Int Box::MaxGridPos() {
  if (!maxGridPos_) {
    if (isCell()) {
      maxGridPos_ = *lastLevelGridPos;
    } else {
      const Vector3Int a = Children[0]->MaxGridPos(), b = Children[1]->MaxGridPos();
      maxGridPos_ = Vector3Int{std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z)};
    }
  }
  return *maxGridPos_;
}

Vector3Int Box::GridSize() {
  // The added One counts both end cells: X from 2 to 4 gives 4 - 2 + 1 = 3.
  if (!gridSize_) gridSize_ = isCell() ? Vector3Int::One : MaxGridPos() - MinGridPos() + Vector3Int::One;
  return *gridSize_;
}

Vec3 Box::size() {
  if (!size_) {
    // The first cell stands for the others, so cells of one block must share a size.
    const Vec3 cell = lastLevelBoxes().front()->size();
    const Vector3Int g = GridSize();
    size_ = Vec3(cell.x * static_cast<float>(g.X), cell.y * static_cast<float>(g.Y), cell.z * static_cast<float>(g.Z));
  }
  return *size_;
}

Vec3 Box::center() {
  if (!center_) {
    const auto& cells = lastLevelBoxes();
    Vec3 sum(0, 0, 0);
    for (Box* c : cells) sum = sum + c->center();
    const float n = static_cast<float>(cells.size());
    center_ = Vec3(sum.x / n, sum.y / n, sum.z / n);
  }
  return *center_;
}

Box* Box::Root() {
  Box* b = this;
  while (b->Parent) b = b->Parent;
  return b;
}

bool tryMerge(Box* b, Vector3Int d) {
  if (b->Parent) return false;
  BoxArray& array = *b->boxes;
  for (Box* cell : b->lastLevelBoxes()) {
    Box* neighbour = array.at(*cell->lastLevelGridPos + d);
    if (!neighbour) continue;
    Box* r = neighbour->Root();
    if (r == b) continue;
    bool sameFace = true;
    for (int axis = 0; axis < 3 && sameFace; ++axis) {
      // The merge axis is skipped; the other two must agree in start and length, or the union
      // would not be a solid block. Along Y, a 2x1x1 box at (0,0,0) joins an equal one at (0,1,0)
      // into 2x2x1, but refuses a 3x1x1 one.
      if (d[axis] != 0) continue;
      sameFace = r->GridSize()[axis] == b->GridSize()[axis] && r->MinGridPos()[axis] == b->MinGridPos()[axis];
    }
    if (!sameFace) continue;
    array.merge(b, r);
    return true;
  }
  return false;
}

namespace {

std::vector<Box*> distinctRoots(const std::vector<Box*>& boxes) {
  std::vector<Box*> roots;
  roots.reserve(boxes.size());
  std::unordered_set<Box*> seen;
  seen.reserve(boxes.size() * 2);
  for (Box* b : boxes) {
    Box* r = b->Root();
    if (seen.insert(r).second) roots.push_back(r);
  }
  return roots;
}

}  // namespace

std::vector<Box*> mergeBoxes(std::vector<Box*> boxes) {
  bool merged = false;
  do {
    for (const Vector3Int& d : kMergeDirections) {
      merged = false;
      for (Box* b : boxes) {
        // Boxes that gained a parent earlier in this pass are refused here. For a row of cells X =
        // 0 to 3, the +X pass makes 0-1 and 2-3, and the -X pass joins those two.
        if (tryMerge(b, d)) merged = true;
      }
      boxes = distinctRoots(boxes);
    }
  } while (merged);
  return distinctRoots(boxes);
}

}  // namespace Quorvel_tangram::compound

// Cell boxes and their merging: only roots merge, and only with a root of the same face rectangle.
#include "core/rules/collider_boxes.h"

#include <algorithm>

namespace Quorvel_tangram::compound {

const std::array<Vector3Int, 6> kMergeDirections = {Vector3Int{1, 0, 0},  Vector3Int{0, 1, 0},  Vector3Int{0, 0, 1},
                                                    Vector3Int{-1, 0, 0}, Vector3Int{0, -1, 0}, Vector3Int{0, 0, -1}};

BoxArray::BoxArray(Vector3Int length, std::size_t expectedBoxes, std::vector<Box>* reuse)
    : length_(length),
      cells_(static_cast<std::size_t>(std::max(0, length.X)) * std::max(0, length.Y) * std::max(0, length.Z), nullptr),
      reuse_(reuse) {
  if (reuse_) {
    reuse_->clear();
    if (reuse_->capacity() < expectedBoxes) reuse_->reserve(expectedBoxes);
  } else if (expectedBoxes > 0) {
    stores_.emplace_back().reserve(expectedBoxes);
  }
}

Box* BoxArray::at(Vector3Int p) const {
  if (p.X < 0 || p.Y < 0 || p.Z < 0 || p.X >= length_.X || p.Y >= length_.Y || p.Z >= length_.Z) return nullptr;
  return cells_[(static_cast<std::size_t>(p.X) * length_.Y + p.Y) * length_.Z + p.Z];
}

Box* BoxArray::newBox() {
  if (reuse_ && reuse_->size() < reuse_->capacity()) return &reuse_->emplace_back();
  if (stores_.empty() || stores_.back().size() == stores_.back().capacity()) {
    const std::size_t next = stores_.empty() ? 256 : stores_.back().capacity() * 2;
    stores_.emplace_back().reserve(next);
  }
  return &stores_.back().emplace_back();
}

Box* BoxArray::makeCell(Vector3Int cell, Vec3 center, Vec3 size) {
  Box* raw = newBox();
  raw->boxes = this;
  raw->center_ = center;
  raw->centerKnown_ = true;
  raw->minGridPos_ = raw->maxGridPos_ = cell;
  raw->cellCount_ = 1;
  cellSize_ = size;
  if (cell.X >= 0 && cell.Y >= 0 && cell.Z >= 0 && cell.X < length_.X && cell.Y < length_.Y && cell.Z < length_.Z) {
    cells_[(static_cast<std::size_t>(cell.X) * length_.Y + cell.Y) * length_.Z + cell.Z] = raw;
  }
  return raw;
}

Box* BoxArray::merge(Box* a, Box* b) {
  Box* raw = newBox();
  raw->boxes = this;
  raw->Children = {a, b};
  raw->cellCount_ = a->cellCount_ + b->cellCount_;
  raw->minGridPos_ = {std::min(a->minGridPos_.X, b->minGridPos_.X), std::min(a->minGridPos_.Y, b->minGridPos_.Y),
                      std::min(a->minGridPos_.Z, b->minGridPos_.Z)};
  raw->maxGridPos_ = {std::max(a->maxGridPos_.X, b->maxGridPos_.X), std::max(a->maxGridPos_.Y, b->maxGridPos_.Y),
                      std::max(a->maxGridPos_.Z, b->maxGridPos_.Z)};
  a->Parent = raw;
  b->Parent = raw;
  return raw;
}

std::optional<Vector3Int> Box::lastLevelGridPos() const {
  if (!isCell()) return std::nullopt;
  return minGridPos_;
}

std::vector<Box*> Box::lastLevelBoxes() {
  std::vector<Box*> out;
  out.reserve(cellCount_);
  std::vector<Box*> stack{this};
  while (!stack.empty()) {
    Box* b = stack.back();
    stack.pop_back();
    if (b->isCell()) {
      out.push_back(b);
    } else {
      stack.push_back(b->Children[1]);
      stack.push_back(b->Children[0]);
    }
  }
  return out;
}

Vec3 Box::size() const {
  const Vec3 cell = boxes->cellSize();
  const Vector3Int g = GridSize();
  return {cell.x * static_cast<float>(g.X), cell.y * static_cast<float>(g.Y), cell.z * static_cast<float>(g.Z)};
}

namespace {

// Adds the centres of b's cell boxes to sum in depth-first order.
void addCellCenters(const Box* b, Vec3& sum, Vec3 (*centerOf)(const Box*)) {
  if (b->isCell()) {
    sum = sum + centerOf(b);
    return;
  }
  addCellCenters(b->Children[0], sum, centerOf);
  addCellCenters(b->Children[1], sum, centerOf);
}

}  // namespace

Vec3 Box::center() {
  if (!centerKnown_) {
    Vec3 sum(0, 0, 0);
    addCellCenters(this, sum, [](const Box* cell) { return cell->center_; });
    const float n = static_cast<float>(cellCount_);
    center_ = Vec3(sum.x / n, sum.y / n, sum.z / n);
    centerKnown_ = true;
  }
  return center_;
}

Box* Box::Root() {
  Box* b = this;
  while (b->Parent) b = b->Parent;
  return b;
}

// Walking every covered cell of b and taking the first neighbour root with the same face is the same
// as looking at one cell next to b's face: b is a solid block, so a neighbour inside b is b itself,
// and a root with b's face rectangle that holds one cell next to the face holds all of them. So
// either every cell next to the face has that one root, or no covered cell leads to a merge.
bool tryMerge(Box* b, Vector3Int d) {
  if (b->Parent) return false;
  const Vector3Int lo = b->MinGridPos(), hi = b->MaxGridPos();
  const Vector3Int next{d.X > 0   ? hi.X + 1
                        : d.X < 0 ? lo.X - 1
                                  : lo.X,
                        d.Y > 0   ? hi.Y + 1
                        : d.Y < 0 ? lo.Y - 1
                                  : lo.Y,
                        d.Z > 0   ? hi.Z + 1
                        : d.Z < 0 ? lo.Z - 1
                                  : lo.Z};
  Box* neighbour = b->boxes->at(next);
  if (!neighbour) return false;
  Box* r = neighbour->Root();
  if (r == b) return false;
  for (int axis = 0; axis < 3; ++axis) {
    if (d[axis] != 0) continue;
    if (r->GridSize()[axis] != b->GridSize()[axis] || r->MinGridPos()[axis] != b->MinGridPos()[axis]) return false;
  }
  b->boxes->merge(b, r);
  return true;
}

namespace {

std::vector<Box*> distinctRoots(const std::vector<Box*>& boxes) {
  static std::uint32_t pass = 0;  // main thread only, like the whole build
  ++pass;
  std::vector<Box*> roots;
  roots.reserve(boxes.size());
  for (Box* b : boxes) {
    Box* r = b->Root();
    if (r->listedStamp == pass) continue;
    r->listedStamp = pass;
    roots.push_back(r);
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
        if (tryMerge(b, d)) merged = true;
      }
      // Roots change only through merges: a pass without one leaves the list as it was.
      if (merged) boxes = distinctRoots(boxes);
    }
  } while (merged);
  return distinctRoots(boxes);
}

}  // namespace Quorvel_tangram::compound

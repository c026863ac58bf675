// Cell boxes of the compound collider builder and their merging into solid rectangular blocks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/rules/vec.h"

namespace Quorvel_tangram::compound {

/// A grid position or direction.
struct Vector3Int {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Z = 0;
  static const Vector3Int One;
  constexpr bool operator==(const Vector3Int&) const = default;
  constexpr Vector3Int operator+(Vector3Int o) const { return {X + o.X, Y + o.Y, Z + o.Z}; }
  constexpr Vector3Int operator-(Vector3Int o) const { return {X - o.X, Y - o.Y, Z - o.Z}; }
  constexpr std::int32_t operator[](int axis) const { return axis == 0 ? X : axis == 1 ? Y : Z; }
};

inline constexpr Vector3Int Vector3Int::One{1, 1, 1};

class Box;

/// The shared n x n x n array of cell boxes (null where no cell was kept) and the owner of every box.
/// Every cell box of one array has the same size.
class BoxArray {
 public:
  /// An empty array; expectedBoxes sizes the storage (2 n for n kept cells covers every merge).
  /// With reuse, the boxes live in that vector (cleared first), so repeated builds skip the allocation;
  /// only one array may use a given vector at a time.
  explicit BoxArray(Vector3Int length, std::size_t expectedBoxes = 0, std::vector<Box>* reuse = nullptr);
  Vector3Int length() const { return length_; }
  /// The cell box at p, or null (also outside the array).
  Box* at(Vector3Int p) const;
  /// Makes a cell box and stores it at cell. size is the cell size shared by every cell box.
  Box* makeCell(Vector3Int cell, Vec3 center, Vec3 size);
  /// Makes the merged box of a and b (in that order) and makes it their parent.
  Box* merge(Box* a, Box* b);
  /// The size of every cell box.
  Vec3 cellSize() const { return cellSize_; }

 private:
  Box* newBox();
  Vector3Int length_;
  Vec3 cellSize_;
  std::vector<Box*> cells_;
  // Boxes never move: a full store is kept and a new one started. n kept cells need at most 2n - 1.
  std::vector<std::vector<Box>> stores_;
  std::vector<Box>* reuse_ = nullptr;
};

/// A kept cell, or a merge of two boxes. The grid extent is fixed when the box is made (from its
/// children for a merged box); the centre of a merged box is computed on first use. Kept small: a
/// build makes up to twice as many boxes as kept cells.
class Box {
 public:
  BoxArray* boxes = nullptr;
  Box* Parent = nullptr;
  std::array<Box*, 2> Children{nullptr, nullptr};  ///< both set for a merged box

  bool isCell() const { return Children[0] == nullptr; }
  /// The cell of a cell box; none for a merged box.
  std::optional<Vector3Int> lastLevelGridPos() const;
  /// The cell boxes of this box, depth first (the box, then its first child's, then its second's).
  std::vector<Box*> lastLevelBoxes();
  /// The number of cell boxes.
  std::size_t cellCount() const { return cellCount_; }
  Vector3Int MinGridPos() const { return minGridPos_; }
  Vector3Int MaxGridPos() const { return maxGridPos_; }
  /// One for a cell box, otherwise MaxGridPos - MinGridPos + One.
  Vector3Int GridSize() const { return maxGridPos_ - minGridPos_ + Vector3Int::One; }
  /// The cell size times GridSize per axis (for a cell box, the cell size).
  Vec3 size() const;
  /// For a merged box: the average of its cell boxes' centres, summed in depth-first order.
  Vec3 center();
  /// Follows Parent up to a box without one.
  Box* Root();
  /// Marks a box as already listed by one pass of root collection (internal).
  std::uint32_t listedStamp = 0;

 private:
  friend class BoxArray;
  Vector3Int minGridPos_, maxGridPos_;
  Vec3 center_;
  std::uint32_t cellCount_ = 0;
  bool centerKnown_ = false;
};

/// The six merge directions in the order they are tried.
extern const std::array<Vector3Int, 6> kMergeDirections;

/// Merges root box b with a root neighbour in direction d whose face is the same rectangle; true
/// when it merged. A box that already has a parent never merges.
bool tryMerge(Box* b, Vector3Int d);

/// Rounds of merging in every direction, repeated while the last direction of a round merged; the
/// resulting roots in order of first occurrence.
std::vector<Box*> mergeBoxes(std::vector<Box*> boxes);

}  // namespace Quorvel_tangram::compound

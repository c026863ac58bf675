// Cell boxes of the compound collider builder and their merging into solid rectangular blocks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/vec.h"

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
class BoxArray {
 public:
  explicit BoxArray(Vector3Int length);
  Vector3Int length() const { return length_; }
  /// The cell box at p, or null (also outside the array).
  Box* at(Vector3Int p) const;
  /// Makes a cell box and stores it at cell.
  Box* makeCell(Vector3Int cell, Vec3 center, Vec3 size);
  /// Makes the merged box of a and b (in that order) and makes it their parent.
  Box* merge(Box* a, Box* b);

 private:
  Vector3Int length_;
  std::vector<Box*> cells_;
  std::vector<std::unique_ptr<Box>> owned_;
};

/// A kept cell, or a merge of two boxes. Derived values are computed on first use and cached.
class Box {
 public:
  BoxArray* boxes = nullptr;
  std::optional<Vector3Int> lastLevelGridPos;  ///< the cell of a cell box
  Box* Parent = nullptr;
  std::array<Box*, 2> Children{nullptr, nullptr};  ///< both set for a merged box

  bool isCell() const { return Children[0] == nullptr; }
  /// The cell boxes of this box, depth first (the box, then its first child's, then its second's).
  const std::vector<Box*>& lastLevelBoxes();
  Vector3Int MinGridPos();
  Vector3Int MaxGridPos();
  /// One for a cell box, otherwise MaxGridPos - MinGridPos + One.
  Vector3Int GridSize();
  /// For a merged box: the first cell box's size times GridSize per axis.
  Vec3 size();
  /// For a merged box: the average of its cell boxes' centres.
  Vec3 center();
  /// Follows Parent up to a box without one.
  Box* Root();

 private:
  friend class BoxArray;
  std::vector<Box*> lastLevelBoxes_;
  std::optional<Vector3Int> minGridPos_, maxGridPos_, gridSize_;
  std::optional<Vec3> center_, size_;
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

// Rectangles laid out in an object's local units: size, pivot and the four corners.
#pragma once

#include <array>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

/// Rectangle of an object in its own local units; the object's position is the pivot point.
/// Corners are always in the order bottom-left, top-left, top-right, bottom-right.
class RectTransform : public Cloneable<RectTransform> {
 public:
  RectTransform() = default;
  RectTransform(Vec2 size, Vec2 pivot = {0.5f, 0.5f}) : size_(size), pivot_(pivot) {}

  Vec2 size() const { return size_; }
  /// Sets the rectangle's size in local units.
  void setSize(Vec2 size);
  /// Pivot as a fraction of the size: (0.5, 0.5) is the centre, (0, 0) the bottom-left.
  Vec2 pivot() const { return pivot_; }
  /// Sets the pivot: (0, 0) bottom-left to (1, 1) top-right.
  void setPivot(Vec2 pivot);
  /// The rectangle in local units (x, y is the bottom-left corner).
  Rect rect() const { return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}; }
  /// Corners in local units (z = 0).
  std::array<Vec3, 4> localCorners() const;
  /// Corners in world space.
  std::array<Vec3, 4> worldCorners() const;

 private:
  Vec2 size_{100, 100};
  Vec2 pivot_{0.5f, 0.5f};
};

}  // namespace engine

// Rectangles laid out in an object's local units: size, pivot, the four corners, and anchors.
#pragma once

#include <array>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

/// Where an anchored rectangle lies in its parent's rectangle: the anchor points are fractions of the
/// parent's size ((0, 0) its bottom-left, (1, 1) its top-right); the offsets move the rectangle's
/// bottom-left and top-right corners away from anchorMin and anchorMax, in the parent's local units.
/// Equal anchors keep the size fixed; anchors apart stretch the rectangle with the parent.
/// A rectangle may have a second set for landscape windows, where a screen is arranged side by side.
struct Anchors {
  Vec2 min{0.5f, 0.5f};
  Vec2 max{0.5f, 0.5f};
  Vec2 offsetMin{0, 0};
  Vec2 offsetMax{0, 0};
  /// The offsets also keep clear of the window's safe-area insets (a notch, rounded corners), so
  /// controls under this rectangle stay where a finger reaches them. Meant for a rectangle that
  /// stretches over its canvas.
  bool insideSafeArea = false;
  /// When non-zero: the smallest size the rectangle's content was laid out for. Where the anchored area
  /// is smaller, the rectangle keeps at least this size and is scaled down uniformly to fit the area
  /// (centred on it), so nothing of its content is cut off on a short window.
  Vec2 minSize{0, 0};

  /// A rectangle of a fixed size whose pivot sits at anchor point `at`, moved by `offset`.
  static Anchors fixed(Vec2 at, Vec2 size, Vec2 offset = {0, 0}, Vec2 pivot = {0.5f, 0.5f});
  /// The parent's whole rectangle, shrunk by `inset` on every side.
  static Anchors stretch(float inset = 0);
};

/// Rectangle of an object in its own local units; the object's position is the pivot point.
/// Corners are always in the order bottom-left, top-left, top-right, bottom-right.
///
/// With anchors set, the rectangle's size and position follow its parent's rectangle whenever the
/// parent's size changes (and on every screen layout). Where code moved an anchored object away from
/// its laid-out place (a panel parked one screen width aside, a slide), the move is kept and scaled with
/// the parent's size, so a panel parked one screen width aside stays one screen width aside.
class RectTransform : public Cloneable<RectTransform> {
 public:
  RectTransform() = default;
  RectTransform(Vec2 size, Vec2 pivot = {0.5f, 0.5f}) : size_(size), pivot_(pivot) {}

  Vec2 size() const { return size_; }
  /// Sets the rectangle's size in local units; anchored children follow.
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

  /// Anchors the rectangle in its parent's rectangle and lays it out at once (a parent without a
  /// rectangle leaves it where it is until it gets one).
  void setAnchors(const Anchors& anchors);
  /// Anchors for portrait windows and others for landscape ones (see landscapeWindow()); laid out at once.
  void setAnchors(const Anchors& portrait, const Anchors& landscape);
  /// Whether anchors were set.
  bool anchored() const { return anchored_; }
  /// The anchors in use for the current window.
  const Anchors& anchors() const;
  /// Lays this rectangle out in its parent's again (running moves of it end first), then its children.
  void layout();
  /// Where the anchors put the object (local position x, y), without the moves code added since; the
  /// local position itself when it was never laid out.
  Vec2 laidOutPosition() const;

 private:
  void layoutChildren();

  Vec2 size_{100, 100};
  Vec2 pivot_{0.5f, 0.5f};
  Anchors anchors_;
  Anchors landscape_;
  bool turns_ = false;  ///< landscape_ applies on landscape windows
  bool anchored_ = false;
  bool laidOut_ = false;
  Vec2 laidAt_{0, 0};      ///< local position the anchors gave last time
  Vec2 parentSize_{0, 0};  ///< the parent's size then
};

/// Lays out every anchored rectangle under root, parents first.
void layoutTree(Object& root);

}  // namespace engine

// Rectangle corners in local and world units, and anchored layout in the parent's rectangle.
#include "engine/rect_transform.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/screen_layout.h"
#include "engine/tween.h"

namespace engine {

// Turns anchors into a size and a local position inside the parent's rectangle and passes changes
// down the tree. setAnchors() stores the anchors and calls layout(), which works out the anchored
// place, adds any move made since the previous layout, and goes on to the children. That move is
// the difference between the current local position and laidAt_, so laidAt_ must hold the place
// without it. Parents settle before their children, because a child's layout() reads the parent's
// finished rect().
Anchors Anchors::fixed(Vec2 at, Vec2 size, Vec2 offset, Vec2 pivot) {
  Anchors a;
  a.min = a.max = at;
  // A 200 x 100 rectangle with a centred pivot and no offset gets offsetMin (-100, -50) and
  // offsetMax (100, 50).
  a.offsetMin = {offset.x - pivot.x * size.x, offset.y - pivot.y * size.y};
  a.offsetMax = {a.offsetMin.x + size.x, a.offsetMin.y + size.y};
  return a;
}

Anchors Anchors::stretch(float inset) {
  Anchors a;
  a.min = {0, 0};
  a.max = {1, 1};
  a.offsetMin = {inset, inset};
  a.offsetMax = {-inset, -inset};
  return a;
}

void RectTransform::setSize(Vec2 size) {
  if (size == size_) return;
  size_ = size;
  markRedraw();
  layoutChildren();
}

void RectTransform::setPivot(Vec2 pivot) {
  if (pivot == pivot_) return;
  pivot_ = pivot;
  markRedraw();
}

std::array<Vec3, 4> RectTransform::localCorners() const {
  const Rect r = rect();
  return {Vec3{r.x, r.y, 0}, Vec3{r.x, r.y + r.height, 0}, Vec3{r.x + r.width, r.y + r.height, 0},
          Vec3{r.x + r.width, r.y, 0}};
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
  auto c = localCorners();
  const Affine& m = transform().localToWorld();
  for (auto& p : c) p = m.point(p);
  return c;
}

void RectTransform::setAnchors(const Anchors& anchors) {
  anchors_ = anchors;
  turns_ = false;
  anchored_ = true;
  layout();
}

// Both sets are kept and anchors() chooses at each layout, so a turned window needs only a new
// layout.
void RectTransform::setAnchors(const Anchors& portrait, const Anchors& landscape) {
  anchors_ = portrait;
  landscape_ = landscape;
  turns_ = true;
  anchored_ = true;
  layout();
}

Vec2 RectTransform::laidOutPosition() const {
  if (laidOut_) return laidAt_;
  const Vec3 p = transform().localPosition();
  return {p.x, p.y};
}

const Anchors& RectTransform::anchors() const { return turns_ && landscapeWindow() ? landscape_ : anchors_; }

void RectTransform::layout() {
  Object* parent = object().parent();
  RectTransform* outer = parent ? parent->getComponent<RectTransform>() : nullptr;
  // With nothing to follow, this rectangle keeps its size and place, but anchored ones below it
  // are still laid out.
  if (!anchored_ || !outer) {
    layoutChildren();
    return;
  }
  const Anchors& a = anchors();
  const Rect p = outer->rect();
  // For a parent 400 wide with a centred pivot, p.x is -200; anchor 1 with offset -10 gives -200 +
  // 400 - 10 = 190.
  Vec2 lo{p.x + a.min.x * p.width + a.offsetMin.x, p.y + a.min.y * p.height + a.offsetMin.y};
  Vec2 hi{p.x + a.max.x * p.width + a.offsetMax.x, p.y + a.max.y * p.height + a.offsetMax.y};
  if (a.insideSafeArea) {
    const SafeInsets in = safeInsetsInCanvasUnits();
    lo = {lo.x + in.left, lo.y + in.bottom};
    hi = {hi.x - in.right, hi.y - in.top};
  }
  // Offsets or insets larger than the parent would give a negative size; it stops at zero.
  const Vec2 area{std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)};
  const Vec2 at{lo.x + pivot_.x * area.x, lo.y + pivot_.y * area.y};
  float fit = 1;
  // An area of 800 x 300 with minSize 600 x 400 gives fit 0.75 and a size of about 1067 x 400,
  // which the scale brings back to 800 x 300. An empty area is skipped, as fit would become 0 and
  // the division below would fail.
  if (a.minSize.x > 0 && area.x > 0) fit = std::min(fit, area.x / a.minSize.x);
  if (a.minSize.y > 0 && area.y > 0) fit = std::min(fit, area.y / a.minSize.y);
  const Vec2 size{area.x / fit, area.y / fit};
  // Written even when fit is 1, so a scale set for a smaller window is undone once there is room.
  if (a.minSize.x > 0 || a.minSize.y > 0) transform().setLocalScale({fit, fit, 1});
  const Vec2 parentSize{p.width, p.height};
  const bool changed = !laidOut_ || !(at == laidAt_) || !(parentSize == parentSize_) || !(size == size_);
  // A slide under way would end at a place measured for the old size: it ends now, and its end place
  // is then kept relative to the new size like any other move.
  if (laidOut_ && changed && Tweens::isTweening(&object())) Tweens::finish(&object());
  // Read after the tweens are finished, since finishing them can move the object.
  const Vec3 now = transform().localPosition();
  Vec2 moved{0, 0};
  if (laidOut_) {
    // A panel parked 400 aside in a parent 400 wide moves to 600 aside when the parent grows to
    // 600. A former parent size of zero leaves the move unscaled.
    moved = {now.x - laidAt_.x, now.y - laidAt_.y};
    if (parentSize_.x > 0) moved.x *= p.width / parentSize_.x;
    if (parentSize_.y > 0) moved.y *= p.height / parentSize_.y;
  }
  laidOut_ = true;
  laidAt_ = at;
  parentSize_ = parentSize;
  transform().setLocalPosition({at.x + moved.x, at.y + moved.y, now.z});
  // setSize() returns early for an equal size, so the children are laid out here in that case.
  if (size == size_) {
    layoutChildren();
  } else {
    setSize(size);  // lays the children out
  }
}

namespace {
// Anchored rectangles anywhere below (a rectangle without anchors may hold some that follow the safe
// area), each laid out once by its nearest anchored ancestor's walk.
void layoutBelow(Object& parent) {
  for (Object* child : parent.children()) {
    auto* rt = child->getComponent<RectTransform>();
    if (rt && rt->anchored())
      rt->layout();
    else
      layoutBelow(*child);
  }
}
}  // namespace

void RectTransform::layoutChildren() { layoutBelow(object()); }

// An anchored root is laid out itself, and its layout() already covers everything below it.
void layoutTree(Object& root) {
  auto* rt = root.getComponent<RectTransform>();
  if (rt && rt->anchored())
    rt->layout();
  else
    layoutBelow(root);
}

}  // namespace engine

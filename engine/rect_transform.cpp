// Rectangle corners in local and world units.
#include "engine/rect_transform.h"

#include "engine/object.h"

namespace engine {

void RectTransform::setSize(Vec2 size) {
  if (size == size_) return;
  size_ = size;
  markRedraw();
}

void RectTransform::setPivot(Vec2 pivot) {
  if (pivot == pivot_) return;
  pivot_ = pivot;
  markRedraw();
}

std::array<Vec3, 4> RectTransform::localCorners() const {
  const Rect r = rect();
  // With the default size 100 x 100 and pivot (0.5, 0.5) these are (-50, -50), (-50, 50), (50, 50)
  // and (50, -50).
  return {Vec3{r.x, r.y, 0}, Vec3{r.x, r.y + r.height, 0}, Vec3{r.x + r.width, r.y + r.height, 0},
          Vec3{r.x + r.width, r.y, 0}};
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
  auto c = localCorners();
  const Affine& m = transform().localToWorld();
  // Order follows the local corners: after a half turn the first one, local bottom-left, lies
  // top-right in the world.
  for (auto& p : c) p = m.point(p);
  return c;
}

}  // namespace engine

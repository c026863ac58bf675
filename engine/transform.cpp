// Transform maths: local values, cached local-to-world maps, world position and lossy scale.
#include "engine/transform.h"

#include <cmath>
#include <numbers>

#include "engine/engine.h"
#include "engine/internal/visibility.h"
#include "engine/object.h"

namespace engine {

// Keeps an object's local position, z rotation and scale, and derives its world map from them on
// demand. A setter ignores an equal value, notes whether the object shows, stores the new value
// and calls changed(), which marks cached maps stale down the subtree and asks for a redraw. The
// next localToWorld() rebuilds what is stale, parents first, and position() reads its last column.
// rotationZ() and lossyScale() walk the parent chain instead of using the cache.
Vec3 Affine::point(Vec3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Vec3 Affine::vector(Vec3 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Affine Affine::operator*(const Affine& o) const {
  Affine r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      // The last column of o is a point, so only there is this map's own translation added; the
      // other columns are directions.
      float v = (j == 3) ? m[i][3] : 0.0f;
      for (int k = 0; k < 3; ++k) v += m[i][k] * o.m[k][j];
      r.m[i][j] = v;
    }
  }
  return r;
}

Affine Affine::inverse() const {
  // General 3x3 inverse of the linear part; a singular part (zero scale) maps to zero.
  const float a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0], h = m[2][1],
              i = m[2][2];
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  Affine r;
  if (det == 0.0f) {
    for (auto& row : r.m)
      for (float& v : row) v = 0;
    return r;
  }
  const float inv = 1.0f / det;
  r.m[0][0] = A * inv;
  r.m[0][1] = -(b * i - c * h) * inv;
  r.m[0][2] = (b * f - c * e) * inv;
  r.m[1][0] = B * inv;
  r.m[1][1] = (a * i - c * g) * inv;
  r.m[1][2] = -(a * f - c * d) * inv;
  r.m[2][0] = C * inv;
  r.m[2][1] = -(a * h - b * g) * inv;
  r.m[2][2] = (a * e - b * d) * inv;
  // Needs the inverted linear part filled in above: the old translation goes through it and is
  // negated. A scale of 2 with x offset 10 inverts to a scale of 0.5 with offset -5.
  for (int row = 0; row < 3; ++row)
    r.m[row][3] = -(r.m[row][0] * m[0][3] + r.m[row][1] * m[1][3] + r.m[row][2] * m[2][3]);
  return r;
}

Affine Affine::trs(Vec3 t, float zDegrees, Vec3 s) {
  Affine r;
  float cs = 1, sn = 0;
  if (zDegrees != 0.0f) {
    const double rad = static_cast<double>(zDegrees) * std::numbers::pi / 180.0;
    cs = static_cast<float>(std::cos(rad));
    sn = static_cast<float>(std::sin(rad));
  }
  // Scale acts before rotation: at 90 degrees with scale (2, 1, 1), the local x axis maps to about
  // (0, 2, 0).
  r.m[0][0] = cs * s.x;
  r.m[0][1] = -sn * s.y;
  r.m[0][2] = 0;
  r.m[0][3] = t.x;
  r.m[1][0] = sn * s.x;
  r.m[1][1] = cs * s.y;
  r.m[1][2] = 0;
  r.m[1][3] = t.y;
  r.m[2][0] = 0;
  r.m[2][1] = 0;
  r.m[2][2] = s.z;
  r.m[2][3] = t.z;
  return r;
}

bool Transform::shownNow() const {
  if (!Engine::hasCurrent() || !owner_.activeInHierarchy()) return false;
  if (Engine::current().needsRedraw()) return true;  // a redraw comes anyway: skip the walk
  return subtreeOnScreen(owner_);
}

void Transform::changed(bool wasShown) {
  // A stale cache implies stale caches below (a cache is only built from valid ancestors), so the
  // walk can stop here; re-parenting calls invalidate() which always walks.
  if (worldValid_) invalidate();
  // Moving something hidden, or off screen to off screen, shows no change.
  if (wasShown || shownNow()) markRedraw();
}

void Transform::invalidate() const {
  worldValid_ = false;
  for (size_t i = 0; i < owner_.childCount(); ++i) owner_.child(i)->transform().invalidate();
}

void Transform::setLocalPosition(Vec3 p) {
  if (p == localPosition_) return;
  // Must be asked before the value is stored: an object leaving the screen shows only at its old
  // place, and that place has to be redrawn too.
  const bool wasShown = shownNow();
  localPosition_ = p;
  changed(wasShown);
}

void Transform::setLocalRotationZ(float degrees) {
  if (degrees == rotationZ_) return;
  const bool wasShown = shownNow();
  rotationZ_ = degrees;
  changed(wasShown);
}

void Transform::setLocalScale(Vec3 s) {
  if (s == localScale_) return;
  const bool wasShown = shownNow();
  localScale_ = s;
  changed(wasShown);
}

const Affine& Transform::localToWorld() const {
  if (!worldValid_) {
    const Affine local = Affine::trs(localPosition_, rotationZ_, localScale_);
    // The recursion makes every ancestor's map valid before this one is marked valid, the rule
    // that lets changed() stop at a stale cache.
    world_ = owner_.parent() ? owner_.parent()->transform().localToWorld() * local : local;
    worldValid_ = true;
  }
  return world_;
}

Vec3 Transform::position() const {
  const Affine& w = localToWorld();
  return {w.m[0][3], w.m[1][3], w.m[2][3]};
}

void Transform::setPosition(Vec3 p) {
  Object* parent = owner_.parent();
  // Under a parent with a zero scale on some axis the inverse is all zeros, so the local position
  // becomes the origin whatever p is.
  setLocalPosition(parent ? parent->transform().inverseTransformPoint(p) : p);
}

float Transform::rotationZ() const {
  float r = rotationZ_;
  for (Object* o = owner_.parent(); o; o = o->parent()) r += o->transform().localRotationZ();
  return r;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Object* o = owner_.parent(); o; o = o->parent()) s = Vec3::scale(s, o->transform().localScale());
  return s;
}

void Transform::translateSelf(Vec3 delta) {
  // Unit scale keeps the length of delta: at 90 degrees, (1, 0, 0) adds about (0, 1, 0) to the
  // local position.
  const Affine r = Affine::trs({}, rotationZ_, Vec3::one());
  setLocalPosition(localPosition_ + r.vector(delta));
}

}  // namespace engine

// An object's place in its parent: local position, z rotation, local scale, and the derived world values.
#pragma once

#include "engine/math.h"

namespace engine {

class Object;

/// Affine map of a transform chain (rotation about z only, scale on three axes), column vectors.
struct Affine {
  /// Rows of a 3 x 4 matrix: rotation and scale, then translation in the last column.
  float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  /// Maps a point (with the translation).
  Vec3 point(Vec3 p) const;
  /// Maps a direction (without the translation).
  Vec3 vector(Vec3 v) const;
  /// This map after o.
  Affine operator*(const Affine& o) const;
  /// Inverse (assumes a non-zero scale; a zero scale gives a best-effort map with zeros).
  Affine inverse() const;
  /// Translation, then z-rotation in degrees, then scale, as one map.
  static Affine trs(Vec3 t, float zDegrees, Vec3 s);
};

/// The transform part of an Object. Setting a value to what it already is changes nothing.
class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Object& object() const { return owner_; }

  /// Position relative to the parent.
  Vec3 localPosition() const { return localPosition_; }
  /// Sets the position relative to the parent.
  void setLocalPosition(Vec3 p);
  /// Rotation about the z axis, in degrees, relative to the parent.
  float localRotationZ() const { return rotationZ_; }
  /// Sets the z-rotation relative to the parent, in degrees.
  void setLocalRotationZ(float degrees);
  /// Scale relative to the parent.
  Vec3 localScale() const { return localScale_; }
  /// Sets the scale relative to the parent.
  void setLocalScale(Vec3 s);

  /// Position in world space.
  Vec3 position() const;
  /// Moves the object so that its world position becomes p (the local position is derived).
  void setPosition(Vec3 p);
  /// Rotation about z in world space (the sum along the chain).
  float rotationZ() const;
  /// Product of the scales along the chain (rotation ignored), like a lossy world scale.
  Vec3 lossyScale() const;

  /// Local-to-world map of this object.
  const Affine& localToWorld() const;
  Affine worldToLocal() const { return localToWorld().inverse(); }
  /// Maps a point from this object's local space to world space and back.
  Vec3 transformPoint(Vec3 local) const { return localToWorld().point(local); }
  Vec3 inverseTransformPoint(Vec3 world) const { return worldToLocal().point(world); }
  /// Moves by delta in the object's own axes (rotation and scale not applied to the distance: like a
  /// translate in self space, the distance is in parent units along the rotated axes).
  void translateSelf(Vec3 delta);

  /// Marks the cached world map stale for this object and its descendants.
  void invalidate() const;

 private:
  /// Whether the object's drawn subtree shows now (true without checking when a redraw is pending).
  bool shownNow() const;
  void changed(bool wasShown);
  Object& owner_;
  Vec3 localPosition_;
  float rotationZ_ = 0;
  Vec3 localScale_{1, 1, 1};
  mutable Affine world_;
  mutable bool worldValid_ = false;
};

}  // namespace engine

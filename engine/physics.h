// Physics queries over the live colliders: overlap with an axis-aligned box, and the nearest ray hit.
#pragma once

#include "engine/collider.h"
#include "engine/layers.h"
#include "engine/math.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <span>

namespace engine {

/// Every layer except "Ignore Raycast" (layer 2): the default of raycasts.
inline constexpr LayerMask kDefaultRaycastLayers = ~Layers::maskOf(2);

/// The nearest collider along a ray.
struct RaycastHit {
  /// The collider hit.
  Collider* collider = nullptr;
  /// World point of the hit.
  Vec3 point;
  /// Distance from the ray's origin.
  float distance = 0;
};

/// Queries see colliders that are enabled, on objects active in the hierarchy, whose object's layer
/// is in the mask. Colliders are indexed per layer, so a query pays only for the layers it asks for;
/// candidates are first tested by their world box, then exactly. Main thread only.
class Physics {
 public:
  /// Writes the colliders touching or overlapping the world-space box (centre, half extents; a zero
  /// extent gives a flat box) into results, at most results.size(), and returns how many it wrote.
  /// Allocates nothing once the per-layer index is current.
  static int overlapBox(Vec3 center, Vec3 halfExtents, std::span<Collider*> results, LayerMask mask = kAllLayers);

  /// The nearest hit along origin + t * direction for t in [0, maxDistance] (direction need not be of
  /// unit length; distance is in world units). Ties go to the collider created first.
  static std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction,
                                           float maxDistance = std::numeric_limits<float>::infinity(),
                                           LayerMask mask = kDefaultRaycastLayers);

  /// Number of live colliders (enabled or not).
  static std::size_t colliderCount();

  // Registry hooks for Collider (internal).
  /// Adds a collider to the queries (the Collider constructor calls it).
  static void registerCollider(Collider* c);
  /// Removes a collider from the queries (its destructor calls it).
  static void unregisterCollider(Collider* c);
};

}  // namespace engine

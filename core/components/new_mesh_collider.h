// Builds a set of box colliders that together approximate an object's (often concave) mesh.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/scene_names.h"
#include "engine/collider.h"
#include "engine/component.h"

namespace Quorvel_tangram {

/// Cuts the mesh's bounding box into boxesPerEdge^3 cells, keeps the cells that touch (or lie inside)
/// the mesh, merges neighbouring kept cells into larger boxes and puts one box collider per box on the
/// child "Colliders" (or on the object itself). Main thread only.
class NewMeshCollider : public engine::Cloneable<NewMeshCollider> {
 public:
  bool mergeBoxesToReduceNumber = true;    ///< merge neighbouring cells before creating colliders
  std::int32_t spatialTreeLevelDepth = 0;  ///< depth of the inside tests' triangle tree (0 = one leaf)
  bool outputTimeMeasurements = false;     ///< log the four phase durations
  bool createChildGameObject = true;       ///< colliders on the child "Colliders", else on the object
  bool avoidGapsInside = false;            ///< keep a cell when its centre lies inside the mesh
  bool avoidExceedingMesh = false;         ///< keep a cell only when all eight corners are inside
  std::int32_t boxesPerEdge = 20;          ///< cells along each edge of the bounding box
  std::shared_ptr<engine::PhysicsMaterial> physicsMaterialForColliders;  ///< given to every collider
  static inline bool DebugOutput = false;                                ///< not used

  /// Name of the temporary parent that makes the object's local space world space during a build.
  static constexpr const char* kTempParentName = "Temp_CompoundColliderParent";
  /// Name of the collider child.
  static constexpr const char* kCollidersName = sceneNames::kColliders;

  /// Builds the colliders of this component's object. The object's parent, transform, layer and rigid
  /// body flags are restored on every exit; a failure inside the build is passed on after that.
  void Calculate();

  /// Fault injection for tests: called at the start of each build phase ("child", "cells", "merge",
  /// "colliders") inside the guarded part; it may throw. Empty in the game.
  static inline std::function<void(std::string_view phase)> testFaultHook;

  /// "hh:mm:ss" then, when not zero, a point and seven digits of fraction (00:00:00.0123456).
  static std::string formatTimeSpan(std::chrono::nanoseconds elapsed);
};

}  // namespace Quorvel_tangram

// Turns a piece's outline into its mesh with picture coordinates, then builds its touch colliders.
#pragma once

#include <vector>

#include "core/rules/vec.h"
#include "engine/component.h"

namespace Quorvel_tangram {

/// The piece component that builds the piece's mesh in the board rectangle's local units.
class PolygonGenerator : public engine::Cloneable<PolygonGenerator> {
 public:
  /// vecs: the piece's closed outline in grid units; startPos_: its target cell as (o.x, o.y, 0).
  /// Puts the new mesh into the object's mesh filter, then adds a NewMeshCollider and runs the
  /// object's first one. Reads frameWidth, frameHeight, gridSizeX, gridSizeY and uvZoom of GameData.
  void genMesh(const std::vector<Vec2>& vecs, Vec3 startPos_);
};

}  // namespace Quorvel_tangram

// Piece mesh: scaled outline, ear-clipped triangles, texture coordinates of the target position.
#include "core/components/polygon_generator.h"

#include <memory>

#include "core/components/new_mesh_collider.h"
#include "core/game_data.h"
#include "core/rules/triangulator.h"
#include "engine/log.h"
#include "engine/mesh.h"
#include "engine/object.h"
#include "engine/renderers.h"

namespace Quorvel_tangram {

// Turns a piece's closed outline, given in grid units, into the mesh of its mesh filter and then
// into box colliders. Points are scaled by frame size over grid size for the triangles and
// vertices, while texture coordinates come from the unscaled outline. The mesh must be on the
// filter before Calculate runs, because the collider build reads it from there.
void PolygonGenerator::genMesh(const std::vector<Vec2>& vecs, Vec3 startPos_) {
  GameData* data = GameData::getInstance();
  const float gridX = static_cast<float>(data->gridSizeX);
  const float gridY = static_cast<float>(data->gridSizeY);
  const float sx = data->frameWidth / gridX;
  const float sy = data->frameHeight / gridY;
  const float zoom = static_cast<float>(data->uvZoom);

  // Every point but the closing one, which repeats the first.
  const std::size_t n = vecs.empty() ? 0 : vecs.size() - 1;
  std::vector<Vec2> points(n);
  for (std::size_t i = 0; i < n; ++i) points[i] = Vec2(vecs[i].x * sx, vecs[i].y * sy);

  std::vector<int> triangles = Triangulator(points).Triangulate();

  // Vertices keep the order of points, since the triangles refer to them by index.
  std::vector<engine::Vec3> vertices(n);
  for (std::size_t i = 0; i < n; ++i) vertices[i] = engine::Vec3(points[i].x, points[i].y, 0.0f);

  auto mesh = std::make_shared<engine::Mesh>();
  mesh->setVertices(std::move(vertices));
  mesh->setTriangles(std::move(triangles));
  mesh->recalculateBounds();

  std::vector<engine::Vec2> uv(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Adding startPos_ picks the part of the texture at the piece's target position, though the
    // vertices stay relative to the piece. With gridX 10 and zoom 1, x = 2 and a start of 3 give
    // 0.5.
    uv[i] = engine::Vec2((vecs[i].x / gridX + startPos_.x / gridX) * zoom,
                         (vecs[i].y / gridY + startPos_.y / gridY) * zoom);
  }
  mesh->setUV(std::move(uv));

  engine::Object& go = object();
  auto* filter = go.getComponent<engine::MeshFilter>();
  if (!filter) {
    engine::logError("PolygonGenerator.genMesh: piece \"" + go.name() + "\" has no mesh filter; mesh not set");
    return;
  }
  filter->setMesh(mesh);

  go.addComponent<NewMeshCollider>();
  go.getComponent<NewMeshCollider>()->Calculate();
}

}  // namespace Quorvel_tangram

// Piece views: screen origin and bounds, and a grab point verified by the same raycast picking uses.
#include "app/driver/game_pieces.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/components/touch_poly.h"
#include "core/game_data.h"
#include "core/rules/board_rules.h"
#include "core/scene_names.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/mesh.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/renderers.h"

namespace Quorvel_tangram::app {

namespace {

// True when a press at screen point p would reach this piece's TouchPoly.
bool picks(const engine::CameraMapping& cam, engine::Vec2 p, const engine::Object& piece) {
  // The ray starts at the world point under p and runs along +z. currentPieces calls this for each
  // candidate grab point, so a point counts only if the physics world agrees with the mesh.
  const engine::Vec3 origin = cam.screenToWorld({p.x, p.y, 0});
  auto hit = engine::Physics::raycast(origin, {0, 0, 1});
  if (!hit || !hit->collider) return false;
  // The collider may sit on a child of the piece, so the walk climbs to the nearest object that
  // has a TouchPoly. Only that owner is compared: where another piece takes the hit, the answer is
  // false even though p lies inside this piece's mesh.
  for (engine::Object* o = &hit->collider->object(); o; o = o->parent())
    if (o->getComponent<TouchPoly>()) return o == &piece;
  return false;
}

// The centroids of the mesh's triangles, largest triangle first: the points deepest inside the piece.
std::vector<engine::Vec3> candidatePoints(const engine::Mesh& mesh) {
  struct Tri {
    float area;
    engine::Vec3 centroid;
  };
  std::vector<Tri> tris;
  const auto& v = mesh.vertices();
  const auto& t = mesh.triangles();
  // Testing i + 2 against the size skips an incomplete last triple and copes with an empty index
  // list, where size() - 2 would wrap around.
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const engine::Vec3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
    // This cross product is twice the triangle's area in the xy plane, which is enough for
    // ordering. For (0,0), (2,0), (0,2) it gives 4 for a real area of 2. fabs makes the winding
    // irrelevant.
    const float area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    tris.push_back({area, (a + b + c) * (1.0f / 3.0f)});
  }
  // Equal areas keep their mesh order, so the same mesh yields the same candidate sequence each
  // time.
  std::stable_sort(tris.begin(), tris.end(), [](const Tri& x, const Tri& y) { return x.area > y.area; });
  std::vector<engine::Vec3> out;
  for (const Tri& tri : tris) out.push_back(tri.centroid);
  return out;
}

}  // namespace

// Without a board object the cell is measured from a default-constructed position, so the result
// is then no real place on a board.
engine::Vec2 gridPointWorld(engine::Vec2 cell) {
  GameData* data = GameData::getInstance();
  engine::Object* board = engine::find(sceneNames::kBoard);
  const engine::Vec3 b = board ? board->transform().position() : engine::Vec3{};
  return gridPointToWorld(cell, b.xy(), data->cheesBoardSize, data->gridSizeX, data->gridSizeY);
}

// Takes a snapshot: each view copies its values but keeps a raw, non-owning pointer to the piece,
// so use the list before pieces are destroyed or moved, and ask again after frames have been
// stepped.
std::vector<PieceView> currentPieces() {
  std::vector<PieceView> out;
  engine::Object* container = engine::find(sceneNames::kPieceContainer);
  if (!container) return out;
  GameData* data = GameData::getInstance();
  const engine::CameraMapping cam = engine::CameraMapping::current();
  for (engine::Object* piece : container->children()) {
    if (piece->isDestroying() || !piece->activeInHierarchy()) continue;
    auto* touch = piece->getComponent<TouchPoly>();
    if (!touch) continue;
    PieceView view;
    view.object = piece;
    view.id = touch->myId;
    // The id is an index into currentStartPoses. One outside its range leaves the cell at its
    // default and still lists the piece.
    if (view.id >= 0 && static_cast<std::size_t>(view.id) < data->currentStartPoses.size())
      view.cell = data->currentStartPoses[view.id];
    view.target = touch->desGrid;
    view.originWorld = piece->transform().position();
    const engine::Vec3 o = cam.worldToScreen(view.originWorld);
    view.originScreen = {o.x, o.y};
    if (auto* renderer = piece->getComponent<engine::MeshRenderer>()) {
      const engine::Bounds b = renderer->worldBounds();
      // World minimum and maximum need not stay so on screen, where y runs down. Corners landing
      // at (100, 500) and (180, 420) become x 100, y 420, width 80, height 80.
      const engine::Vec3 lo = cam.worldToScreen(b.min()), hi = cam.worldToScreen(b.max());
      view.screenBounds = {std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y)};
    }
    auto* filter = piece->getComponent<engine::MeshFilter>();
    if (filter && filter->sharedMesh()) {
      for (const engine::Vec3& local : candidatePoints(*filter->sharedMesh())) {
        const engine::Vec3 s = cam.worldToScreen(piece->transform().transformPoint(local));
        // Whole pixels, as a finger (or a script) presses them.
        const engine::Vec2 p{std::round(s.x), std::round(s.y)};
        // The rounded pixel is tested, not the exact centroid, because rounding can push a point
        // out of a thin triangle. The first candidate that passes wins; if none does, grab stays
        // empty and callers must check for that.
        if (picks(cam, p, *piece)) {
          view.grab = p;
          break;
        }
      }
    }
    out.push_back(view);
  }
  // Sorting by id frees the result from the container's child order; pieces sharing an id keep
  // that order among themselves.
  std::stable_sort(out.begin(), out.end(), [](const PieceView& a, const PieceView& b) { return a.id < b.id; });
  return out;
}

}  // namespace Quorvel_tangram::app

#include "engine/rect_transform.h"

namespace Quorvel_tangram::app {

// Maps all corners and encloses them in an upright rectangle, so a rotated object yields its
// bounding box, not its outline.
std::optional<engine::Rect> rectOnScreen(const engine::Object& object) {
  auto* rect = object.getComponent<engine::RectTransform>();
  if (!rect) return std::nullopt;
  const engine::CameraMapping cam = engine::CameraMapping::current();
  const auto c = rect->worldCorners();
  // The limits start inverted, so the first corner replaces all four. Corners spanning x 10 to 50
  // and y 20 to 40 end as {10, 20, 40, 20}.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const engine::Vec3& w : c) {
    const engine::Vec3 s = cam.worldToScreen(w);
    x0 = std::min(x0, s.x);
    y0 = std::min(y0, s.y);
    x1 = std::max(x1, s.x);
    y1 = std::max(y1, s.y);
  }
  return engine::Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace Quorvel_tangram::app

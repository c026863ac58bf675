// The tray's reach: the tray's and the pieces' rectangles read from the scene at each press.
#include "core/components/tray_reach.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/components/touch_poly.h"
#include "core/rules/near_pick.h"
#include "core/scene_names.h"
#include "engine/camera.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"

namespace Quorvel_tangram {

namespace {

engine::Rect screenBox(const engine::CameraMapping& cam, engine::Vec3 lo, engine::Vec3 hi) {
  const engine::Vec3 a = cam.worldToScreen(lo), b = cam.worldToScreen(hi);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// A piece a press may take here: lying in the tray and pickable by its own colliders (they are switched
// off once the level is won and while the board clears).
TouchPoly* trayPiece(engine::Object& piece) {
  if (piece.isDestroying() || !piece.activeInHierarchy()) return nullptr;
  auto* touch = piece.getComponent<TouchPoly>();
  if (!touch || !touch->isActiveAndEnabled() || !touch->isInTray()) return nullptr;
  engine::Object* colliders = piece.findChild(sceneNames::kColliders);
  if (!colliders || !colliders->activeInHierarchy()) return nullptr;
  return touch;
}

}  // namespace

engine::Component* TrayReach::pickNear(engine::Vec2 p) {
  auto* tray = object().getComponent<engine::RectTransform>();
  engine::Object* container = engine::find(sceneNames::kPieceContainer);
  if (!tray || !container) return nullptr;
  const engine::CameraMapping cam = engine::CameraMapping::current();
  const auto corners = tray->worldCorners();
  if (!screenBox(cam, corners[0], corners[2]).contains(p)) return nullptr;

  std::vector<TouchPoly*> pieces;
  for (engine::Object* piece : container->children())
    if (TouchPoly* touch = trayPiece(*piece)) pieces.push_back(touch);
  // Piece order, so that a tie goes to the same piece whatever order the container holds them in.
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const TouchPoly* a, const TouchPoly* b) { return a->myId < b->myId; });
  std::vector<engine::Rect> boxes;
  std::vector<TouchPoly*> owners;
  for (TouchPoly* touch : pieces) {
    auto* renderer = touch->object().getComponent<engine::MeshRenderer>();
    if (!renderer) continue;
    const engine::Bounds b = renderer->worldBounds();
    boxes.push_back(screenBox(cam, b.min(), b.max()));
    owners.push_back(touch);
  }
  const float reach = kReachMm * engine::Input::pixelsPerMillimetre();
  const std::int32_t i = nearestWithinReach(p, boxes, reach);
  return i >= 0 ? owners[static_cast<std::size_t>(i)] : nullptr;
}

}  // namespace Quorvel_tangram

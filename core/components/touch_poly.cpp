// Piece dragging: press, drag with snapping and the placement highlight, release with the overlap test.
#include "core/components/touch_poly.h"

#include "core/components/tangram.h"
#include "core/game_data.h"
#include "core/overlap_check.h"
#include "core/rules/board_rules.h"
#include "core/scene_names.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/object.h"
#include "engine/renderers.h"

namespace Quorvel_tangram {

namespace {

// Gives null for an empty reference as well as for an object with no sprite renderer, so callers
// need just one test.
engine::SpriteRenderer* spriteOf(const engine::Ref<engine::Object>& o) {
  return o ? o->getComponent<engine::SpriteRenderer>() : nullptr;
}

}  // namespace

void TouchPoly::start() {
  if (engine::Object* t = engine::find(sceneNames::kBoardController)) tangram = t->getComponent<Tangram>();
  placerect = engine::find(sceneNames::kPlaceRect);
  chessBoard = engine::find(sceneNames::kBoard);
  // Started after the lookups above, because the routine reads placerect when the frame ends.
  startRoutine(readPlaceRectBound());
}

engine::Routine TouchPoly::readPlaceRectBound() {
  co_await engine::endOfFrame();
  if (auto* sprite = spriteOf(placerect)) placeRectBound = sprite->sprite().bounds();
}

// Zero extents stand for "not read yet". Without a sprite the bounds stay zero, and
// getCurrentGrid() then leaves the highlight's scale alone.
engine::Bounds TouchPoly::highlightBounds() {
  // A press in the very frame the piece started comes before the end-of-frame read: read it now.
  if (placeRectBound.extents.x == 0 || placeRectBound.extents.y == 0)
    if (auto* sprite = spriteOf(placerect)) placeRectBound = sprite->sprite().bounds();
  return placeRectBound;
}

// With no board or fewer than two myGrids entries it returns before touching cGridPos, cmygrids or
// canplace, so these keep the values of the previous snap.
void TouchPoly::getCurrentGrid(engine::Object& go) {
  GameData* data = GameData::getInstance();
  if (!chessBoard || myGrids.size() < 2) return;
  const Vec3 p = go.transform().position();
  const Vec3 b = chessBoard->transform().position();
  const Vec2 boardSize = data->cheesBoardSize;
  cGridPos = snapToGrid(p.xy(), b.xy(), boardSize, data->gridSizeX, data->gridSizeY);
  cmygrids = gridBoxExtent({myGrids[0], myGrids[1]});
  const bool inside = boxInsideGrid(cGridPos, cmygrids, data->gridSizeX, data->gridSizeY);
  engine::SpriteRenderer* sprite = spriteOf(placerect);
  if (sprite) sprite->setEnabled(inside);
  canplace = inside;
  if (!placerect) return;
  const Vec3 spriteSize = highlightBounds().size();
  const float gx = static_cast<float>(data->gridSizeX);
  const float gy = static_cast<float>(data->gridSizeY);
  // Scale is the wanted size over the sprite's own size. A box 3 cells wide on a 6-column board
  // with frameWidth 6 must cover 3 units, so a sprite 2 units wide gets scale 1.5. The test avoids
  // a division by zero.
  if (spriteSize.x != 0 && spriteSize.y != 0)
    placerect->transform().setLocalScale({cmygrids.x * (data->frameWidth / gx) / spriteSize.x,
                                          cmygrids.y * (data->frameHeight / gy) / spriteSize.y, -0.01f});
  // Moved even while hidden, since release() copies this position to the dropped piece.
  const Vec2 corner = gridPointToWorld(cGridPos, b.xy(), boardSize, data->gridSizeX, data->gridSizeY);
  placerect->transform().setPosition({corner.x, corner.y, -0.01f});
}

// Judges the cell of the last snap. A piece lifted off the board still has its old cell in
// currentStartPoses here, as only release() and backToTray() rewrite the entry.
bool TouchPoly::checkIntersection() {
  GameData* data = GameData::getInstance();
  return Quorvel_tangram::checkIntersection(data->tangramPoints, data->currentStartPoses, myId, cGridPos);
}

void TouchPoly::press(Vec2 finger) {
  GameData* data = GameData::getInstance();
  if (data->isUILock) return;
  engine::Object* camObject = engine::find(sceneNames::kCamera);
  cam = camObject ? camObject->getComponent<engine::Camera>() : nullptr;
  if (!cam) return;
  engine::Transform& t = transform();
  // The depth in screenPoint.z is reused by each drag, so the finger is projected at the distance
  // the piece had when pressed.
  screenPoint = cam->worldToScreenPoint(t.position());
  offset = t.position() - cam->screenToWorldPoint({finger.x, finger.y, screenPoint.z});
  float s = 0;
  // Must be tested before the scale becomes 1, which makes isInTray() false. With shrink 0.15 and
  // mysize.x 0.3, s is -0.15 / 0.15 = -1: the piece shifts one unit left, and offset.x takes the
  // same shift so the first drag doesn't undo it. From the board s stays 0.
  if (isInTray()) {
    t.setLocalScale({1, 1, 1});
    s = -0.5f * mysize.x / GameData::shrink;
    offset.x += s;
  }
  const Vec3 p = t.position();
  t.setPosition({p.x, p.y, -0.02f});
  t.translateSelf({s, 0, 0});
  // Snaps at once, so a release without any drag judges the current position.
  getCurrentGrid(object());
}

void TouchPoly::drag(Vec2 finger) {
  if (GameData::getInstance()->isUILock || !cam) return;
  const Vec3 w = cam->screenToWorldPoint({finger.x, finger.y, screenPoint.z});
  transform().setPosition({w.x + offset.x, w.y + offset.y, -0.02f});
  getCurrentGrid(object());
}

void TouchPoly::release() {
  GameData* data = GameData::getInstance();
  if (data->isUILock) return;
  if (auto* sprite = spriteOf(placerect)) sprite->setEnabled(false);
  // A refused drop goes to the tray even when the piece was lifted from the board; it does not
  // return to its former cell.
  if (!canplace || checkIntersection()) {
    backToTray();
    return;
  }
  if (placerect) transform().setPosition(placerect->transform().position());
  if (auto* trayBox = object().getComponent<engine::BoxCollider>()) trayBox->setEnabled(false);
  placed = true;
  // Stored before checkWin() runs, so the win test can count this drop.
  if (myId >= 0 && static_cast<std::size_t>(myId) < data->currentStartPoses.size())
    data->currentStartPoses[myId] = cGridPos;
  if (engine::Object* board = engine::find(sceneNames::kBoardController))
    if (auto* controller = board->getComponent<Tangram>()) controller->checkWin();
}

bool TouchPoly::isInTray() const { return transform().localScale().x < 1.0f; }

void TouchPoly::rememberTraySlot() { setTraySlot(transform().position()); }

void TouchPoly::setTraySlot(Vec3 world) {
  oriPos = world.xy();
  engine::Object* parent = object().parent();
  hasTraySlotInParent = parent != nullptr;
  // Example with an unscaled, unrotated parent: at x 5, a slot at world x 7 is kept as 2; once the
  // parent has slid to 15, backToTray() finds it at 17. Without a parent, oriPos is used as it
  // stands.
  if (parent) traySlotInParent = parent->transform().inverseTransformPoint(world);
}

void TouchPoly::backToTray() {
  GameData* data = GameData::getInstance();
  // The slot moves with the piece container: the game panel slides by a screen width between screens,
  // and a level may be built while it slides, so a world position taken at set-up would go stale.
  if (engine::Object* parent = object().parent(); parent && hasTraySlotInParent)
    oriPos = parent->transform().transformPoint(traySlotInParent).xy();
  // This scale is also what makes isInTray() true again, so the next press lifts the piece with
  // the tray shift.
  transform().setLocalScale({GameData::shrink, GameData::shrink, 1});
  transform().setPosition({oriPos.x, oriPos.y, 0});
  if (auto* trayBox = object().getComponent<engine::BoxCollider>()) trayBox->setEnabled(true);
  placed = false;
  // Level loading accepts only targets with coordinates of 0 or more, so {-1, -1} matches no
  // target and a returned piece cannot count as solved.
  if (myId >= 0 && static_cast<std::size_t>(myId) < data->currentStartPoses.size())
    data->currentStartPoses[myId] = {-1, -1};
}

}  // namespace Quorvel_tangram

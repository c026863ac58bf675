// A piece's touch handling: lift from the tray or the board, drag with grid snapping, drop or return.
#pragma once

#include <cstdint>
#include <vector>

#include "core/rules/vec.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace engine {
class Camera;
class Object;
}  // namespace engine

namespace Quorvel_tangram {

class Tangram;

/// The component every piece carries. Scene objects it relies on: "gameCam", "placeRect" (a sprite
/// whose origin is its lower-left corner), "chessboard" and "Tangram".
class TouchPoly : public engine::Cloneable<TouchPoly>, public engine::PointerHandler {
 public:
  Vec2 oriPos;                ///< tray position (world x, y), set by the board set-up
  Vec2 desPos;                ///< set by the board set-up; not read here
  Vec2 desGrid;               ///< the target cell, set by the board set-up; not read here
  Vec2 mysize;                ///< a size carried by the template; only x is used, on a lift from the tray
  std::vector<Vec2> myGrids;  ///< two entries: the outline's cell box (min, max) in outline units
  std::int32_t myId = 0;      ///< piece index
  bool canplace = false;      ///< the last snap put the piece's box inside the grid

  /// Finds "Tangram", "placeRect" and "chessboard"; reads the highlight's sprite bounds at the end of
  /// the frame.
  void start() override;

  void onPointerDown(const engine::PointerEventData& e) override { press(e.screenPosition); }
  void onPointerDrag(const engine::PointerEventData& e) override { drag(e.screenPosition); }
  void onPointerUp(const engine::PointerEventData&) override { release(); }

  /// The press at a screen point (window pixels, y down): lift to full size, bring to the front, snap.
  void press(Vec2 finger);
  /// A drag frame: follow the finger at the press's offset, snap.
  void drag(Vec2 finger);
  /// The release (also run by the hint from code): accept on the board at the snapped cell, or send
  /// the piece back to the tray.
  void release();

  /// Snaps go's position to a grid point: sets cGridPos, cmygrids and canplace; fits the highlight
  /// over the snapped box (even while hidden) and shows it only when the box lies inside the grid.
  void getCurrentGrid(engine::Object& go);
  /// True when this piece, at cGridPos, would overlap a piece already on the board.
  bool checkIntersection();

  /// The snapped cell and box extent of the last getCurrentGrid (read by tests, the hint and dumps).
  Vec2 currentGrid() const { return cGridPos; }
  Vec2 boxExtent() const { return cmygrids; }
  /// True after an acceptance on the board, false after a return to the tray.
  bool isPlaced() const { return placed; }
  /// The piece lies in the tray at tray size (the press's own test: a scale below full size).
  bool isInTray() const;

  /// Records the piece's tray slot from its current world position (the board set-up calls it once the
  /// piece sits in its slot): `oriPos`, and the same point in the parent's own coordinates, so a return to
  /// the tray still finds the slot after the game panel has slid.
  void rememberTraySlot();
  /// Records a new tray slot (world position) to return to, as rememberTraySlot does for the current one.
  void setTraySlot(Vec3 world);

 private:
  engine::Routine readPlaceRectBound();
  void backToTray();
  engine::Bounds highlightBounds();

  Vec3 screenPoint;
  Vec3 offset;
  engine::Ref<engine::Camera> cam;
  engine::Ref<Tangram> tangram;
  engine::Ref<engine::Object> placerect;
  engine::Bounds placeRectBound;
  engine::Ref<engine::Object> chessBoard;
  bool placed = false;
  Vec3 traySlotInParent;  ///< the tray slot in the parent's coordinates, when the piece has a parent
  bool hasTraySlotInParent = false;
  Vec2 cmygrids;
  Vec2 cGridPos;
};

}  // namespace Quorvel_tangram

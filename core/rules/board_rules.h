// The board's pure rules: an outline's cell box, snapping to a grid point, the grid-inside test and
// the tray layout. Shared by the board, the pieces, the hint and the content checker.
#pragma once

#include <cstdint>
#include <vector>

#include "core/rules/vec.h"

namespace Quorvel_tangram {

/// An outline's box in its own grid units: min = (minX, minY), max = (maxX, maxY). Always holds (0, 0).
struct GridBox {
  Vec2 min;
  Vec2 max;
};

/// The box as the board set-up computes it: minX, minY, maxX, maxY start at 0; a coordinate at or
/// beyond the current bound replaces it, cut toward zero to a whole number. This is `myGrids`.
GridBox outlineGridBox(const std::vector<Vec2>& outline);

/// Width and height of the box (maxX - minX, maxY - minY): the piece's entry of `polyBounds`.
Vec2 gridBoxSize(const GridBox& box);

/// Per-axis absolute extent of the two `myGrids` entries: `cmygrids`.
Vec2 gridBoxExtent(const GridBox& box);

/// Rounds to the nearest whole number in double precision, halves to the even neighbour, then to a
/// 32-bit integer (non-finite values and values out of range are pushed far outside any grid).
std::int32_t roundHalfEven(float value);

/// One axis of the snap: ((p - boardCentre) + boardSize * 0.5) * cells / boardSize in single precision,
/// then roundHalfEven. boardSize is the board's world size on that axis, cells its grid count.
std::int32_t snapAxis(float p, float boardCentre, float boardSize, std::int32_t cells);

/// The grid point (column, row) on which a piece origin at world position p snaps: `cGridPos`.
Vec2 snapToGrid(Vec2 p, Vec2 boardCentre, Vec2 boardSize, std::int32_t gridSizeX, std::int32_t gridSizeY);

/// The snapped box lies inside the grid: column >= 0, row >= 0, column + extent.x <= gridSizeX and
/// row + extent.y <= gridSizeY (ending exactly on the right or top edge is inside).
bool boxInsideGrid(Vec2 cell, Vec2 extent, std::int32_t gridSizeX, std::int32_t gridSizeY);

/// The win test's count: pieces i (over every target) whose placed cell equals target i by samePoint.
/// A piece in the tray, at (-1, -1), or without an entry never counts.
std::int32_t piecesOnTarget(const std::vector<Vec2>& currentStartPoses, const std::vector<Vec2>& tangramPositions);

/// Every piece lies on its target: piecesOnTarget equals the number of targets.
bool allPiecesOnTarget(const std::vector<Vec2>& currentStartPoses, const std::vector<Vec2>& tangramPositions);

/// World position (x, y) of grid point cell: the board's lower-left corner plus cell times the cell size.
Vec2 gridPointToWorld(Vec2 cell, Vec2 boardCentre, Vec2 boardSize, std::int32_t gridSizeX, std::int32_t gridSizeY);

/// An axis-aligned rectangle in world units: lower-left corner and size.
using Rect = engine::Rect;

/// The tray's slots for a level of pieceCount pieces in a tray trayWidth wide.
struct TrayLayout {
  static constexpr float kSpacing = 0.2f;  ///< gap between slots and margin at both ends, world units
  static constexpr int kMaxPerRow = 7;
  std::int32_t rows = 0;    ///< pieceCount / 7 in floats, rounded up
  std::int32_t perRow = 0;  ///< pieceCount with one row, else 7
  float slotW = 0.0f;       ///< (trayWidth - (perRow + 1) * 0.2) / perRow
  float shrink = 0.0f;      ///< tray scale of every piece: slotW / 3
};

/// Rows, slots per row, slot width and tray scale as the board set-up computes them.
TrayLayout trayLayout(std::int32_t pieceCount, float trayWidth);

/// World position of piece i in the tray: its slot's centre minus half the piece's world size (bw, bh,
/// taken at tray scale), so a piece whose outline lies up and right of its origin is centred on its slot.
/// trayCentre is the tray object's world position (its z is kept); traySize the tray's world width, height.
Vec3 trayPiecePosition(const TrayLayout& layout, std::int32_t i, Vec3 trayCentre, Vec2 traySize, Vec2 pieceSize);

/// The slot of piece i: slotW wide, as high as the spacing of the rows (trayH / (rows + 1)), centred on
/// the slot's centre.
Rect traySlotRect(const TrayLayout& layout, std::int32_t i, Vec3 trayCentre, Vec2 traySize);

/// Where a piece drawn at tray scale covers the tray: the piece's position plus its outline's lowest
/// corner (minOffset, in world units at tray scale), with its world size.
Rect trayPieceRect(const TrayLayout& layout, std::int32_t i, Vec3 trayCentre, Vec2 traySize, Vec2 pieceSize,
                   Vec2 minOffset);

/// Lowest and highest outline vertex, all points but the closing one, in grid units.
GridBox outlineVertexBounds(const std::vector<Vec2>& outline);

/// World width and height of a piece drawn at the given scale: its vertex bounds in cells times the
/// world size of a cell (boardWorldSize / grid) times scale. At tray scale this is the (bw, bh) the
/// tray layout centres on a slot.
Vec2 outlineWorldSize(const std::vector<Vec2>& outline, Vec2 boardWorldSize, std::int32_t gridSizeX,
                      std::int32_t gridSizeY, float scale);

/// World offset of the piece's lowest vertex from its origin at the given scale (minOffset of trayPieceRect).
Vec2 outlineWorldMinOffset(const std::vector<Vec2>& outline, Vec2 boardWorldSize, std::int32_t gridSizeX,
                           std::int32_t gridSizeY, float scale);

}  // namespace Quorvel_tangram

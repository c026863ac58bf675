// The board's pure rules, in single precision where the board set-up and the snap compute them.
#include "core/rules/board_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Quorvel_tangram {

namespace {

// The cast drops the fraction, so 2.7 becomes 2 and -2.7 becomes -2. The value must fit in 32
// bits, which the caller's clamp ensures.
float cutTowardZero(float v) { return static_cast<float>(static_cast<std::int32_t>(v)); }

}  // namespace

GridBox outlineGridBox(const std::vector<Vec2>& outline) {
  float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
  for (const Vec2& p : outline) {
    // Outline coordinates are small; a cut of a value beyond the 32-bit range would be undefined.
    const float x = std::clamp(p.x, -1.0e9f, 1.0e9f);
    const float y = std::clamp(p.y, -1.0e9f, 1.0e9f);
    // Each test compares with the bound already cut: after 2.7 has set maxX to 2, a 2.3 passes and
    // stores 2 again, so the order of the points doesn't matter.
    if (x <= minX) minX = cutTowardZero(x);
    if (y <= minY) minY = cutTowardZero(y);
    if (x >= maxX) maxX = cutTowardZero(x);
    if (y >= maxY) maxY = cutTowardZero(y);
  }
  return {{minX, minY}, {maxX, maxY}};
}

Vec2 gridBoxSize(const GridBox& box) { return {box.max.x - box.min.x, box.max.y - box.min.y}; }

// Boxes from outlineGridBox have min <= 0 <= max, so here this equals gridBoxSize; the absolute
// value matters only for swapped corners.
Vec2 gridBoxExtent(const GridBox& box) { return {std::fabs(box.max.x - box.min.x), std::fabs(box.max.y - box.min.y)}; }

// Ties go to the even side: 2.5 gives 2, 3.5 gives 4.
std::int32_t roundHalfEven(float value) {
  const double v = static_cast<double>(value);
  // A zero board size in snapAxis can lead here. NaN would pass through the clamp and make the
  // cast undefined; the minimum is a negative cell, which boxInsideGrid rejects.
  if (!std::isfinite(v)) return std::numeric_limits<std::int32_t>::min();
  const double r = std::nearbyint(v);  // default rounding mode: to nearest, ties to even
  // Both limits are exact in double but the upper one is not in float, so the clamp has to run in
  // double to keep the cast in range.
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(r, lo, hi));
}

// With a board 10 wide centred on 0 and 10 cells, p = 1.3 gives 6.3 and snaps to 6. The edges give
// 0 and cells, so these are grid points, one more than the cells. Regrouping the arithmetic can
// tip a value close to a half.
std::int32_t snapAxis(float p, float boardCentre, float boardSize, std::int32_t cells) {
  const float c = ((p - boardCentre) + boardSize * 0.5f) * static_cast<float>(cells) / boardSize;
  return roundHalfEven(c);
}

// The result is not limited to the grid: a point far left of the board gives a negative column, so
// boxInsideGrid has to decide.
Vec2 snapToGrid(Vec2 p, Vec2 boardCentre, Vec2 boardSize, std::int32_t gridSizeX, std::int32_t gridSizeY) {
  return {static_cast<float>(snapAxis(p.x, boardCentre.x, boardSize.x, gridSizeX)),
          static_cast<float>(snapAxis(p.y, boardCentre.y, boardSize.y, gridSizeY))};
}

bool boxInsideGrid(Vec2 cell, Vec2 extent, std::int32_t gridSizeX, std::int32_t gridSizeY) {
  return cell.x >= 0.0f && cell.y >= 0.0f && cell.x + extent.x <= static_cast<float>(gridSizeX) &&
         cell.y + extent.y <= static_cast<float>(gridSizeY);
}

std::int32_t piecesOnTarget(const std::vector<Vec2>& currentStartPoses, const std::vector<Vec2>& tangramPositions) {
  std::int32_t n = 0;
  for (std::size_t i = 0; i < tangramPositions.size(); ++i) {
    // The size check keeps a shorter list of poses from being read past its end.
    if (i < currentStartPoses.size() && samePoint(currentStartPoses[i], tangramPositions[i])) ++n;
  }
  return n;
}

// With no targets both counts are 0 and the result is true.
bool allPiecesOnTarget(const std::vector<Vec2>& currentStartPoses, const std::vector<Vec2>& tangramPositions) {
  return piecesOnTarget(currentStartPoses, tangramPositions) == static_cast<std::int32_t>(tangramPositions.size());
}

// Undoes snapAxis: in its example, column 6 maps back to -5 + 6 = 1.
Vec2 gridPointToWorld(Vec2 cell, Vec2 boardCentre, Vec2 boardSize, std::int32_t gridSizeX, std::int32_t gridSizeY) {
  return {boardCentre.x - boardSize.x * 0.5f + cell.x * boardSize.x / static_cast<float>(gridSizeX),
          boardCentre.y - boardSize.y * 0.5f + cell.y * boardSize.y / static_cast<float>(gridSizeY)};
}

// Nine pieces in a tray 10 wide give 2 rows of 7, slotW = (10 - 8 * 0.2) / 7 = 1.2 and shrink =
// 0.4.
TrayLayout trayLayout(std::int32_t pieceCount, float trayWidth) {
  TrayLayout l;
  l.rows = static_cast<std::int32_t>(std::ceil(static_cast<float>(pieceCount) / 7.0f));
  // No pieces means 0 rows, which takes the 7 branch and keeps the divisions by perRow away from
  // zero.
  l.perRow = l.rows == 1 ? pieceCount : TrayLayout::kMaxPerRow;
  l.slotW = (trayWidth - static_cast<float>(l.perRow + 1) * TrayLayout::kSpacing) / static_cast<float>(l.perRow);
  l.shrink = l.slotW / 3.0f;
  return l;
}

namespace {

// Centre of the slot of piece i.
Vec2 slotCentre(const TrayLayout& l, std::int32_t i, Vec3 trayCentre, Vec2 traySize) {
  const std::int32_t col = i % l.perRow;
  const std::int32_t row = i / l.perRow;
  const float x = trayCentre.x - traySize.x / 2.0f + TrayLayout::kSpacing + l.slotW / 2.0f +
                  static_cast<float>(col) * (l.slotW + TrayLayout::kSpacing);
  // Row 0 is the top row: with 2 rows in a tray 3 high centred on 0, the rows lie at 0.5 and -0.5.
  const float y =
      trayCentre.y - traySize.y / 2.0f + static_cast<float>(l.rows - row) * traySize.y / static_cast<float>(l.rows + 1);
  return {x, y};
}

}  // namespace

Vec3 trayPiecePosition(const TrayLayout& layout, std::int32_t i, Vec3 trayCentre, Vec2 traySize, Vec2 pieceSize) {
  const Vec2 c = slotCentre(layout, i, trayCentre, traySize);
  return {c.x - pieceSize.x / 2.0f, c.y - pieceSize.y / 2.0f, trayCentre.z};
}

Rect traySlotRect(const TrayLayout& layout, std::int32_t i, Vec3 trayCentre, Vec2 traySize) {
  const Vec2 c = slotCentre(layout, i, trayCentre, traySize);
  const float h = traySize.y / static_cast<float>(layout.rows + 1);
  return {c.x - layout.slotW / 2.0f, c.y - h / 2.0f, layout.slotW, h};
}

Rect trayPieceRect(const TrayLayout& layout, std::int32_t i, Vec3 trayCentre, Vec2 traySize, Vec2 pieceSize,
                   Vec2 minOffset) {
  // pieceSize and minOffset must be taken at the same scale, or the rectangle won't match the
  // drawn piece.
  const Vec3 p = trayPiecePosition(layout, i, trayCentre, traySize, pieceSize);
  return {p.x + minOffset.x, p.y + minOffset.y, pieceSize.x, pieceSize.y};
}

GridBox outlineVertexBounds(const std::vector<Vec2>& outline) {
  GridBox box;
  // The closing point is skipped; the size test keeps a lone point and stops an empty outline from
  // wrapping the unsigned count.
  const std::size_t n = outline.size() > 1 ? outline.size() - 1 : outline.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 p = outline[i];
    if (i == 0) {
      // Starting from the first vertex keeps (0, 0) out of the box unless the outline reaches it,
      // unlike outlineGridBox.
      box.min = box.max = p;
      continue;
    }
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
  }
  return box;
}

// Three cells of world size 1 at scale 0.4 measure 1.2, exactly the slot width in the trayLayout
// example.
Vec2 outlineWorldSize(const std::vector<Vec2>& outline, Vec2 boardWorldSize, std::int32_t gridSizeX,
                      std::int32_t gridSizeY, float scale) {
  const GridBox b = outlineVertexBounds(outline);
  return {(b.max.x - b.min.x) * (boardWorldSize.x / static_cast<float>(gridSizeX)) * scale,
          (b.max.y - b.min.y) * (boardWorldSize.y / static_cast<float>(gridSizeY)) * scale};
}

Vec2 outlineWorldMinOffset(const std::vector<Vec2>& outline, Vec2 boardWorldSize, std::int32_t gridSizeX,
                           std::int32_t gridSizeY, float scale) {
  const GridBox b = outlineVertexBounds(outline);
  return {b.min.x * (boardWorldSize.x / static_cast<float>(gridSizeX)) * scale,
          b.min.y * (boardWorldSize.y / static_cast<float>(gridSizeY)) * scale};
}

}  // namespace Quorvel_tangram

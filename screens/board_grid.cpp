// The board's grid lines, rebuilt when the level's grid size changes.
#include "screens/board_grid.h"

#include "core/game_data.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/widgets.h"

namespace Quorvel_tangram {

// Keeps the board's line images in step with the level's grid size. Every late update compares the
// size in GameData with the one last drawn, and only a difference calls rebuild, which destroys
// the old lines and creates new ones.
void BoardGrid::lateUpdate() {
  GameData* data = GameData::getInstance();
  if (data->gridSizeX != columns_ || data->gridSizeY != rows_) rebuild(data->gridSizeX, data->gridSizeY);
}

void BoardGrid::rebuild(std::int32_t columns, std::int32_t rows) {
  // Stored before the checks below, so a size that is refused there is not tried again every
  // frame.
  columns_ = columns;
  rows_ = rows;
  engine::Object& board = object();
  for (engine::Object* child : board.children())
    if (child->name() == "gridLine") engine::destroy(child);
  auto* rect = board.getComponent<engine::RectTransform>();
  if (!rect || columns <= 0 || rows <= 0 || columns > 200 || rows > 200) return;
  const engine::Rect r = rect->rect();
  auto line = [&](engine::Vec2 size, engine::Vec3 pos) {
    engine::Object* o = engine::Object::create("gridLine", &board);
    o->addComponent<engine::RectTransform>(size);
    o->transform().setLocalPosition(pos);
    auto* img = o->addComponent<engine::Image>();
    img->setColor(lineColor);
    img->raycastTarget = false;
  };
  // One line more than there are columns: 4 columns on a width of 800 give 5 lines, 200 apart.
  for (std::int32_t c = 0; c <= columns; ++c) {
    const float x = r.x + r.width * static_cast<float>(c) / static_cast<float>(columns);
    // The extra lineWidth lets lines overlap at the outer corners, leaving no notch.
    line({lineWidth, r.height + lineWidth}, {x, r.y + r.height / 2, 0});
  }
  for (std::int32_t w = 0; w <= rows; ++w) {
    const float y = r.y + r.height * static_cast<float>(w) / static_cast<float>(rows);
    line({r.width + lineWidth, lineWidth}, {r.x + r.width / 2, y, 0});
  }
}

}  // namespace Quorvel_tangram

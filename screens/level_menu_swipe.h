// Horizontal swipes over the level grid: the finger drags the pages, the release flips or returns.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace Quorvel_tangram {

class LevelMenu;

/// Sits on the grid area "mainContainer". Watches the pointer: a press inside the area that travels
/// more than kSlop screen pixels sideways drags the pages (LevelMenu::move); its release calls
/// swipePage with the release speed in screen widths per second. Presses elsewhere, or while a
/// transition holds isLock, are left alone.
class LevelMenuSwipe : public engine::Cloneable<LevelMenuSwipe> {
 public:
  /// Sideways travel (window pixels) before a press becomes a swipe; shorter ones stay taps.
  static constexpr float kSlop = 24.0f;

  /// The level screen whose pages move.
  engine::Ref<LevelMenu> menu;

  void update() override;

 private:
  bool tracking_ = false;  ///< a press inside the grid is held
  bool swiping_ = false;   ///< it has travelled beyond kSlop
  engine::Vec2 start_{};   ///< where the press began
  float lastX_ = 0;        ///< pointer x at the previous frame
  float speed_ = 0;        ///< smoothed sideways speed, reference pixels per second
};

}  // namespace Quorvel_tangram

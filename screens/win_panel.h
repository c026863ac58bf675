// The level-complete panel: pops up after a win and offers Continue, Retry or Back.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Object;
}

namespace Quorvel_tangram {

/// The component of the level-complete panel; its child "bg" is the animated visual root holding
/// "btnBack", "btnConti" and "btnRetry". Title label: the scene object "txtComplete".
class WinPanel : public engine::Cloneable<WinPanel> {
 public:
  static constexpr float kShowSeconds = 1.0f;  ///< out-elastic pop-up, unscaled time
  static constexpr float kHideSeconds = 0.4f;  ///< default-eased shrink, scaled time

  engine::Ref<engine::Object> btnBack;
  engine::Ref<engine::Object> btnConti;
  engine::Ref<engine::Object> btnRetry;
  bool isShowed = false;  ///< popped up and on screen
  bool canShow = true;    ///< no animation runs

  /// Activation: the title, and Back or Continue depending on whether this is the difficulty's last level.
  void onEnable() override;
  /// Pops the panel up when down, shrinks it away when up; dropped while an animation runs.
  void showHidePanel(std::int32_t nStarGet);
  /// Next level of the difficulty (wrapping to 0 past the last); ignored while an animation runs.
  void OnContinueEventHandler();
  /// The same level again.
  void OnRetryEventHandler();
  /// Back to level selection, without a board built again behind it; ignored unless the panel is up
  /// and still.
  void OnBackHandler();
  void OnShowCompleted();
  /// Hides the panel and, after a win, clears and rebuilds the board for cLevel.
  void OnHideCompleted();

 private:
  // Set by Back: the shrink's completion then leaves the board to the way back, which clears it
  // without a rebuild, so no second board is built behind level selection.
  bool leaving_ = false;
};

}  // namespace Quorvel_tangram

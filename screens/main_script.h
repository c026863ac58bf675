// The game screen controller: labels, restart, the solved puzzle, and leaving the game screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/components/game_screen.h"
#include "core/components/tangram.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "screens/back_key_handler.h"

namespace engine {
class Object;
class Image;
class Text;
}  // namespace engine

namespace Quorvel_tangram {

class WinPanel;

/// The component on the parent of the game panel "all_game". Standalone (no "all_level" loaded) it
/// builds the level at once; combined, the panel waits off screen until level selection slides it in.
class MainScript : public engine::Cloneable<MainScript, GameScreen>, public BackKeyHandler {
 public:
  /// The registered game screen (GameData::main), or nullptr.
  static MainScript* registered();

  std::int32_t timeCount = 120;           ///< countdown seconds; the countdown routine is left idle
  engine::Ref<engine::Text> timeTxt;      ///< the countdown label "timeTxt"
  std::array<engine::Vec3, 4> corners{};  ///< local corners of the parent rectangle of all_game
  float moveX = 0;                        ///< width of that rectangle: where the panel waits off screen
  engine::Ref<engine::Object> all_level;  ///< level-selection panel, or none (standalone)
  engine::Ref<engine::Object> all_game;   ///< the game panel
  engine::Ref<engine::Object> panelWin;   ///< level-complete panel, set in the scene
  engine::Ref<WinPanel> winpanel;         ///< the panel's component, fetched at each win
  engine::Ref<engine::Image> mask;        ///< full-screen fade image, set in the scene

  /// Labels, panels, off-screen placement or the level build, and registration as GameData::main.
  void start() override;

  /// Puts the game screen in front and builds the current level.
  void init();
  /// Builds the current level and labels the screen, whichever screen is in front: level selection
  /// builds it before sliding the board in.
  void buildLevel();
  /// Rewrites the hint count, the level number and its heading, the countdown label and the instruction.
  void refreshView();
  /// The heading over the level number from the difficulty's name and the word for a level: "Expert · Level".
  static std::string levelHeading(const std::string& difficultyName, const std::string& levelWord);
  /// Restart: clear the board and build the same level again (ignored while isLock is set).
  void OnRetryClick();
  /// The solved puzzle: sound, interstitial cool-down, progress, leaderboard, level-complete panel.
  void gameWin() override;
  /// "btnMain" fades to the main menu, "btnMenu" to level selection.
  void buttonHandler(engine::Object& control);
  /// Loads the main menu at once.
  void loadMainScene();
  /// Back to level selection: slide (combined) or load "LevelMenu" (standalone).
  void loadLevelScene();
  /// The back key on the game screen: an open hint dialog closes (as its "no" would; nothing while it
  /// slides or waits for an advertisement); nothing while a dialog or an advertisement holds isUILock;
  /// the level-complete panel's Back while the panel is up; else loadLevelScene.
  void onBackKey() override;
  /// Fade to black over 1 s, then load sceneName (dropped while a fade runs).
  void fadeIn(const std::string& sceneName);
  void fadeInOver(const std::string& sceneName);
  /// Fade from black over 1 s, then hide the mask.
  void fadeOut();
  void fadeOutOver();
  /// One fade step: the mask is black with opacity value.
  void OnUpdateTween(float value);

  /// The grade a win would earn after e = 120 - timeCount seconds (3, 2, 1 or 0). Not shown.
  std::int32_t starGrade() const;
};

}  // namespace Quorvel_tangram

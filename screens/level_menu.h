// The level-selection screen controller: difficulty chooser, the grid of level buttons, pages, slides.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/process_reset.h"
#include "screens/back_key_handler.h"

namespace engine {
class Object;
class Image;
class Text;
}  // namespace engine

namespace Quorvel_tangram {

class MainScript;

/// The component on the parent of the level panel "all_level". Builds the level buttons once, marks
/// and locks them for the chosen difficulty, and slides the game panel in when a level is picked.
/// The buttons are laid out on pages of `perpage` (rows of `columns`), one page shown at a time.
class LevelMenu : public engine::Cloneable<LevelMenu>, public BackKeyHandler {
 public:
  /// Colour of a solved level's button: (159, 110, 254) of 255.
  static constexpr engine::Color kSolvedColor{159.0f / 255.0f, 110.0f / 255.0f, 254.0f / 255.0f, 1.0f};
  /// Colour of an open, unsolved level's button: the game's warm colour of things to press.
  static constexpr engine::Color kOpenColor{0.86f, 0.40f, 0.27f, 1.0f};
  /// Colour of a locked level's button (its padlock shows over it): the dark grey of the ground's controls.
  static constexpr engine::Color kLockedColor{0.29f, 0.33f, 0.41f, 1.0f};
  /// Seconds of a page move (out-expo, unscaled time).
  static constexpr float kPageMoveSeconds = 0.3f;

  engine::Ref<engine::Object> mainContainer;             ///< "mainContainer", the area holding the grid
  engine::Ref<engine::Object> btnParent;                 ///< parent of the level buttons (the template's parent)
  std::array<engine::Vec3, 4> corners{};                 ///< local corners of the level panel's parent rectangle
  float moveX = 0;                                       ///< width of that rectangle
  float moveY = 0;                                       ///< minus its height
  engine::Ref<engine::Object> all_mainMenu;              ///< the main menu panel, when its scene is loaded too
  engine::Ref<engine::Object> all_level;                 ///< the level panel
  engine::Ref<engine::Object> all_game;                  ///< the game panel, when its scene is loaded
  engine::Ref<engine::Object> difficultPanel;            ///< the difficulty chooser "middle"
  engine::Vec3 middlestart{};                            ///< world position of the chooser when shown
  engine::Ref<engine::Object> levelButton;               ///< template of a level button, set in the scene
  engine::Ref<engine::Image> mask;                       ///< full-screen fade image, set in the scene
  std::vector<engine::Ref<engine::Object>> buttonArray;  ///< entry i: the button of level index i
  bool enableLock = false;                               ///< levels open one after another; set in the scene

  // Pages of the grid.
  engine::Ref<engine::Object> listItemg;              ///< not used
  std::vector<engine::Ref<engine::Object>> groups;    ///< page anchors under gContainer, one per page
  engine::Ref<engine::Object> controlbar;             ///< the row of page dots
  engine::Ref<engine::Object> btnDiff;                ///< the control that reopens the chooser
  bool isMoving = false;                              ///< a swipe or page move is under way
  engine::Ref<engine::Object> dot;                    ///< template of a page dot, set in the scene
  std::int32_t page = 0;                              ///< the page shown, from 0
  std::int32_t pages = 1;                             ///< pages of the current difficulty
  std::int32_t perpage = 8;                           ///< buttons per page; set in the scene
  std::int32_t columns = 4;                           ///< buttons per row of a page; set in the scene
  std::int32_t landscapeColumns = 0;                  ///< the same on a landscape window (0: as columns)
  engine::Vec2 cellSize{240, 240};                    ///< distance between button centres; set in the scene
  float dotSpacing = 70;                              ///< distance between page dots' centres; set in the scene
  engine::Ref<engine::Object> gContainer;             ///< the pages' parent: moves to show a page
  std::vector<engine::Ref<engine::Object>> pageDots;  ///< the dot images, one per page of the largest difficulty
  bool canmove = true;                                ///< page operations are allowed
  engine::Ref<engine::Text> pageLabel;                ///< shows the numbers of the page ("21 - 40"); set in the scene
  engine::Ref<engine::Object> arrowLeft;              ///< the previous-page control; set in the scene
  engine::Ref<engine::Object> arrowRight;             ///< the next-page control; set in the scene
  /// Back does nothing while set; never set by the game.
  static inline bool islock = false;
  /// A fresh process state for tests: islock off.
  static inline const bool islockResetRegistered =
      engine::ProcessReset::add("LevelMenu::islock", [] { LevelMenu::islock = false; });

  void awake() override;
  /// Activation: panels found, the level panel parked right of the main menu, the set-up routine.
  void onEnable() override;
  /// Once: manager and language, labels, the level buttons, the grid shown.
  void start() override;

  /// Shows the difficulty chooser again (the main menu's Start).
  void refreshLevel();
  /// A difficulty button: sets the difficulty, moves the chooser out, rebuilds the grid.
  void selectDifficulty(engine::Object& g);
  /// Brings the chooser back.
  void chooseDiff();
  /// Lock marks, colours and membership of the grid for the current difficulty; resets the
  /// per-level state (isLock too).
  void refreshView();
  /// True while the level panel slides (to or from the main menu or the game): no level opens then, and
  /// Back does not start a second slide.
  bool panelMoving() const;
  /// A level button: opens its level unless it is locked.
  void clickLevel(engine::Object& tbtn);
  /// Opens the highest open level of the difficulty (the last one when all are solved).
  void continueLevel();
  /// Back to the main menu: slide (combined) or fade and load it.
  void backMain();
  /// The back key on level selection: the back button's backMain.
  void onBackKey() override;
  /// Load "Game" or "MainMenu" at once.
  void loadGameScene();
  void loadMainScene();
  /// Fade to black over 1 s (unscaled), then load sceneName; dropped while a fade runs.
  void fadeIn(const std::string& sceneName);
  void fadeInOver(const std::string& sceneName);
  /// Fade from black over 1 s (unscaled), then hide the mask.
  void fadeOut();
  void fadeOutOver();
  /// One fade step: the mask is black with opacity value.
  void OnUpdateTween(float value);
  /// Does nothing.
  void debugtext(const std::string& str);

  /// Writes "solved / total" into the optional labels "<difficulty button>Progress" of the chooser.
  void showProgress() const;
  /// The level index Continue opens in difficulty d.
  std::int32_t continueTarget(std::int32_t d) const;

  // Page operations.
  /// Next / previous page, while canmove is set and the page stays in range.
  void GoRight();
  void GoLeft();
  /// Jumps to the page whose number follows the first four characters of the dot's parent name.
  void clickDot(engine::Object& dotImage);
  /// Moves back to the current page.
  void returnPage();
  /// End of a page move: dots and visible buttons follow the current page.
  void dotclicked();
  /// The current page's dot opaque white, the others white at half opacity; the arrows disabled where
  /// they lead nowhere.
  void setpageDot();
  /// Shifts every child of mainContainer by dis horizontally (a swipe under way).
  void move(float dis);
  /// Release of a swipe with force (horizontal speed in screen widths per second).
  void swipePage(float force);
  /// Moves the pages' parent to show page p (0.3 s, out-expo, unscaled).
  void goToPage(std::int32_t p);
  /// Local x of page p's anchor.
  float pageX(std::int32_t p) const;

 private:
  engine::Routine setUp();
  void buildButtons();
  void layoutPages();
  void showPageButtons(bool neighbours);
  MainScript* gameScreen() const;
  /// Slides the level panel out and the game panel in, then builds the level.
  void slideToGame(bool inWorld);
  /// Reads the screen's size (corners, moveX, moveY) from the level panel's parent.
  void readScreenSize();
  /// Distance between two pages of the grid: the width of the grid's frame.
  float pageSpacing() const;
  /// After a new screen layout: the sizes again, the pages spaced for the new width.
  void screenResized();

  bool sliding_ = false;  ///< a slide to the game runs: a second level or Continue would build twice
};

}  // namespace Quorvel_tangram

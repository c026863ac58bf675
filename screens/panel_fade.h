// The main menu's receiver of the back key's "exit": back on every screen, quit confirmation on the menu.
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Object;
class Text;
}  // namespace engine

namespace Quorvel_tangram {

/// On the main menu's object "PanelFade". With the three screens side by side the active scene is
/// always "MainMenu", so the back key reaches this component on every screen; it acts by
/// currentScene of GameData:
///   2 (game): an open hint dialog closes; the level-complete panel's Back when the panel is up;
///      else the game screen's back (nothing while a dialog or an advertisement holds isUILock);
///   1 (level selection): the screen's back button;
///   0 (main menu): shows the quit confirmation; a second back or its "yes" quits, "no" closes it.
/// While the screens slide or fade the key does nothing: currentScene is written when they arrive.
class PanelFade : public engine::Cloneable<PanelFade> {
 public:
  /// The quit confirmation (inactive until asked for), set in the scene.
  engine::Ref<engine::Object> quitDialog;
  /// The confirmation's question; shows the string "quitTitle" when the tables have it.
  engine::Ref<engine::Text> quitText;

  /// What quitting does; the executable sets it (the window closes). Empty: only the log line.
  static inline std::function<void()> quitHandler;
  /// Set once a quit was confirmed in this process.
  static inline bool quitRequested = false;

  void awake() override;

  /// The back key, by the screen in front.
  void exit();
  /// Whether one of the three panels slides or a screen's mask fades, from their running tweens.
  static bool transitionRunning();
  /// Shows the quit confirmation.
  void askQuit();
  /// "yes": logs "quit requested" and calls quitHandler.
  void confirmQuit();
  /// "no": closes the confirmation.
  void cancelQuit();
  /// Whether the confirmation is up.
  bool asking() const;
};

}  // namespace Quorvel_tangram

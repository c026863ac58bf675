// The main menu's receiver of the back key's "exit": passes it to the screen in front; the quit question.
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/process_reset.h"

namespace engine {
class Object;
class Text;
}  // namespace engine

namespace Quorvel_tangram {

class BackKeyHandler;

/// On the main menu's object "PanelFade". With the three screens side by side the active scene is
/// always "MainMenu", so the back key's "exit" reaches this component on every screen. It passes the
/// key to the screen that currentScene of GameData names (each answers in its onBackKey: MainScript,
/// LevelMenu, PanelMain), and does nothing while the screens slide or fade: currentScene is written
/// when they arrive. It also holds the main menu's quit confirmation, which sits over every screen.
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
  /// A fresh process state for tests: no quit asked for, no handler.
  static inline const bool quitResetRegistered = engine::ProcessReset::add("PanelFade::quit", [] {
    PanelFade::quitRequested = false;
    PanelFade::quitHandler = {};
  });

  void awake() override;

  /// The back key: the onBackKey of the screen in front, unless a transition runs.
  void exit();
  /// The controller of the screen that currentScene names, or nullptr when its scene is not loaded.
  static BackKeyHandler* frontScreen();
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

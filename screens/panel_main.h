// The main menu controller: fade-in, managers, sound toggles, Start slide, store links, leaderboard.
#pragma once

#include <array>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "screens/back_key_handler.h"

namespace engine {
class Object;
class Image;
class Toggle;
}  // namespace engine

namespace Quorvel_tangram {

/// The component of the main menu, on the parent of the panel "all_mainMenu". Its start fades in,
/// sets up the application and ad managers, shows the stored sound switches and loads "LevelMenu"
/// next to the menu; its buttons and toggles report to OnClick and OnToggle.
class PanelMain : public engine::Cloneable<PanelMain>, public BackKeyHandler {
 public:
  engine::Ref<engine::Toggle> toggleMusic;   ///< "ToggleMusic", set in the scene (on = music muted)
  engine::Ref<engine::Toggle> toggleSFX;     ///< "ToggleSfx", set in the scene (on = effects muted)
  engine::Ref<engine::Image> mask;           ///< full-screen fade image, set in the scene
  std::array<engine::Vec3, 4> corners{};     ///< local corners of the menu panel's parent rectangle
  float moveX = 0;                           ///< width of that rectangle
  engine::Ref<engine::Object> all_level;     ///< the level panel, found when Start is pressed
  engine::Ref<engine::Object> all_mainMenu;  ///< the menu panel, found at each activation
  bool sfxInited = false;                    ///< the effects toggle has reported once; later reports click

  /// Activation: finds "all_mainMenu".
  void onEnable() override;
  /// Once: manager, fade from black, corners, toggles, ad queue and manager, "LevelMenu" added.
  void start() override;

  /// A menu button, by its name: "btnStart", "btnMore", "btnReview", "btnGC" (nothing while isLock).
  void OnClick(engine::Object& g);
  /// A sound toggle changed: "ToggleMusic" or "ToggleSfx".
  void OnToggle(engine::Toggle& toggle);
  /// Fade to black over 1 s, then load sceneName; dropped while a fade runs.
  void fadeIn(const std::string& sceneName);
  void fadeInOver(const std::string& sceneName);
  /// Fade from black over 1 s, then hide the mask.
  void fadeOut();
  void fadeOutOver();
  /// One fade step: the mask is black with opacity value.
  void OnUpdateTween(float value);
  /// The back key on the main menu: asks whether to quit; a second back while asked answers no.
  void onBackKey() override;

 private:
  void goToLevels();
};

}  // namespace Quorvel_tangram

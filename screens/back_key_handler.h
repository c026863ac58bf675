// What a screen controller offers the back key: its own answer, called when it is the screen in front.
#pragma once

namespace Quorvel_tangram {

/// A screen that answers the device's back key while it is in front. The main menu's back-key receiver
/// (PanelFade) picks the screen that currentScene names and calls it; nothing else calls it, and never
/// while a panel slides or a mask fades.
class BackKeyHandler {
 public:
  /// The back key, for this screen.
  virtual void onBackKey() = 0;

 protected:
  ~BackKeyHandler() = default;
};

}  // namespace Quorvel_tangram

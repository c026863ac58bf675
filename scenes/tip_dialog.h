// The game scene's hint dialog, its waiting indicator and the hint-for-a-video control.
#pragma once

namespace engine {
class Object;
}

namespace Quorvel_tangram::scenes {

/// Reference-pixel layout of the hint dialog and the bottom row it shares with the game screen.
namespace tipLayout {
/// The dialog's body rests one screen width to the right of its open place (world x = 0): 1080 on the
/// design frame, the screen's own width on others.
inline constexpr float kClosedX = 1080;
/// Over the tray, so that its buttons sit under the thumb.
inline constexpr float kDialogY = -330;
/// The waiting indicator lies over the middle of the board.
inline constexpr float kLoadingY = 190;
/// Bottom row: three controls of this width (restart, hint, hint for a video) at these x.
inline constexpr float kRowButtonWidth = 320;
inline constexpr float kRowRetryX = -340;
inline constexpr float kRowTipX = 0;
inline constexpr float kRowAdHintX = 340;
}  // namespace tipLayout

/// Adds to the game scene: "tipPanel" (TipPanel) on `overlay` with its body "bg" ("lb_tipTitle",
/// "lb_notip", "btnNo", "btnYes") off screen, the waiting indicator "loading" (inactive), and the control
/// "btnAdHint" in the bottom row of `game`; binds "btnTip" (a child of `game`) to the dialog.
void makeTipDialog(engine::Object* game, engine::Object* overlay);

}  // namespace Quorvel_tangram::scenes

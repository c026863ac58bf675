// The tray's reach: a press in the tray that hits no piece goes to the piece drawn nearest, within a finger.
#pragma once

#include "engine/component.h"
#include "engine/input.h"

namespace Quorvel_tangram {

/// Sits on the tray "pContainer". Tray pieces are shrunk to a few millimetres on a phone, smaller than a
/// fingertip, so a press in the tray's rectangle that hits none of them goes to the tray piece whose drawn
/// box is nearest, when that box lies within kReachMm of the press. Pieces on the board or held are never
/// taken this way: there picking stays exact, as a drop must land where the finger is.
class TrayReach : public engine::Cloneable<TrayReach>, public engine::NearPressPicker {
 public:
  /// How far beside its drawn box a tray piece still takes a press, in millimetres on the screen.
  static constexpr float kReachMm = 4;

  /// The TouchPoly of the tray piece meant by a press at p (window pixels), or null.
  engine::Component* pickNear(engine::Vec2 p) override;
};

}  // namespace Quorvel_tangram

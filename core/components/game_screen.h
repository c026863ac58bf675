// The game screen as the puzzle core sees it: the component the board tells about a solved puzzle.
#pragma once

#include "engine/component.h"

namespace Quorvel_tangram {

/// The registered game screen (GameData::main). The screens' game controller derives from it, so the
/// board announces a win through this type and the puzzle core needs nothing of the screens.
class GameScreen : public engine::Component {
 public:
  /// The puzzle is solved: record the win and show the level-complete panel.
  virtual void gameWin() = 0;
};

}  // namespace Quorvel_tangram

// The single-mode host: a pressable object that builds a random easy level and turns red when it is solved.
#pragma once

#include "engine/component.h"
#include "engine/input.h"

namespace Quorvel_tangram {

/// Sits on "3Dscene" (with a mesh renderer and a collider). A press builds a random level of
/// difficulty 0 on the board "Tangram"; the board's "tessivoWin" broadcast turns the host red.
class TestGame : public engine::Cloneable<TestGame>, public engine::PointerHandler {
 public:
  void awake() override;
  /// Runs the application manager's init.
  void start() override;
  void onPointerDown(const engine::PointerEventData&) override { press(); }
  /// White again, old pieces removed, a random level of difficulty 0 built in single mode.
  void press();

 private:
  void setColour(engine::Color c);
};

}  // namespace Quorvel_tangram

// The splash of the start-up scene: loads the main menu as soon as it starts.
#pragma once

#include "engine/component.h"

namespace Quorvel_tangram {

/// On the start-up scene's splash: its start loads the main menu in place of the splash.
class StartSplash : public engine::Cloneable<StartSplash> {
 public:
  void start() override;
};

}  // namespace Quorvel_tangram

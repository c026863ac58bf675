// The platform's full-screen list screens (leaderboard, achievements) as overlay widgets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {
class Object;
}

namespace platform {

/// Closes its screen (destroys its object) when the back key goes down; the screen's root button
/// closes it on a tap. While a screen is open the platform owns the back key.
class ServiceScreenCloser : public engine::Component {
 public:
  /// Told when the back key closes the screen (the screen goes at the end of that frame).
  std::function<void()> onClosedByBackKey;
  void update() override;
};

/// Most entry labels a screen shows; further entries are summed up in one last label.
inline constexpr int kServiceScreenMaxLines = 12;

/// Builds a screen named name in the active scene: a root on an overlay canvas over everything
/// (1080 x 1920 reference pixels, scale 1/192) with an opaque ground in the game's dark look, a panel
/// "Panel" as tall as its entries holding a title label "Title" and one label "Line<i>" per entry, and
/// a label "Hint" (hint) under it. A tap anywhere or the back key closes it.
engine::Object* buildServiceScreen(const std::string& name, const std::string& title,
                                   const std::vector<std::string>& lines, const std::string& hint = "Tap to close");

}  // namespace platform

// The dump section "ads": the ad manager, the simulated network's screen and the hint's ad request.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace Quorvel_tangram::app {

/// Writes {"managerImplementations": number of "AD" objects under the ad manager (0 without one),
/// "initialized", "fullScreenAd" (a full-screen ad is on screen), "banners" (banners shown),
/// "hintWaitingForAd" (the hint dialog waits for the network's answer), "loadingShown" (the waiting
/// indicator is up), "hintDialogOpen"}.
void fillAdsDump(nlohmann::json& out);

/// Registers fillAdsDump as the section "ads" (a no-op in a build without advertising code).
void registerAdsDump();

}  // namespace Quorvel_tangram::app

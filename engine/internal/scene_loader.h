// Internal: completes the scene loads that are due (called by Engine::step).
#pragma once

namespace engine {

/// Builds every requested scene whose frame has come, in request order.
void completeSceneLoads();

}  // namespace engine

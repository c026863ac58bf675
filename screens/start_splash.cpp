// The splash's one step: the main menu replaces the start-up scene (scene names ignore case).
#include "screens/start_splash.h"

#include "engine/scene.h"

namespace Quorvel_tangram {

void StartSplash::start() { engine::Scenes::loadScene("mainMenu"); }

}  // namespace Quorvel_tangram

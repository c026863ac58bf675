// The start-up scene: the sound object that outlives every scene, and the splash that opens the menu.
#include "core/scene_names.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "scenes/menu_scenes.h"
#include "scenes/scene_parts.h"
#include "screens/start_splash.h"
#include "services/music_script.h"

namespace Quorvel_tangram::scenes {

namespace {

void buildStart(engine::Scene& scene) {
  // The splash comes first in the tree, so its start (an immediate load of the menu) runs before the
  // sound object's (a background load, one frame later), and the menu shows a frame sooner; the
  // sound object's request is then refused as already under way.
  engine::Object* splash = panel("splash", scene.canvas(), kDesignFrame, {0, 0, 0}, palette::kBackground);
  stretchOver(splash);
  label("splashTitle", splash, {1000, 200}, {0, 120, 0}, 150, "Tangram", "title");
  label("splashSubtitle", splash, {1000, 90}, {0, -20, 0}, 56, "", "subtitle");
  splash->addComponent<StartSplash>();
  makeCamera();
  makeLocalization();
  engine::Object::create(sceneNames::kSoundObject)->addComponent<musicScript>();
}

}  // namespace

void registerStartScene() { engine::Scenes::registerBuilder(kStartScene, buildStart); }

void registerMenuScenes() {
  registerStartScene();
  registerMainMenuScene();
  registerLevelMenuScene();
}

}  // namespace Quorvel_tangram::scenes

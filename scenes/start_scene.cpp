// The start-up scene: the sound object that outlives every scene, and the splash that opens the menu.
#include "engine/object.h"
#include "engine/scene.h"
#include "scenes/menu_scenes.h"
#include "scenes/scene_parts.h"
#include "screens/start_splash.h"
#include "services/music_script.h"

namespace Quorvel_tangram::scenes {

namespace {

void buildStart(engine::Scene& scene) {
  makeCamera();
  makeLocalization();
  engine::Object::create("music")->addComponent<musicScript>();
  engine::Object* splash = panel("splash", scene.canvas(), {1080, 1920}, {0, 0, 0}, palette::kBackground);
  label("splashTitle", splash, {1000, 200}, {0, 120, 0}, 150, "Tangram", "title");
  label("splashSubtitle", splash, {1000, 90}, {0, -20, 0}, 56, "", "subtitle");
  splash->addComponent<StartSplash>();
}

}  // namespace

void registerStartScene() { engine::Scenes::registerBuilder(kStartScene, buildStart); }

void registerMenuScenes() {
  registerStartScene();
  registerMainMenuScene();
  registerLevelMenuScene();
}

}  // namespace Quorvel_tangram::scenes

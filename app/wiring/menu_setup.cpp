// The menus' wiring into the executable: scenes, the first scene, the dump section, quitting.
#include "app/wiring/menu_setup.h"

#include <SDL.h>
#include <strings.h>

#include <memory>

#include "app/driver/menu_dump.h"
#include "app/wiring/game_hooks.h"
#include "core/scene_names.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "scenes/menu_scenes.h"
#include "screens/panel_fade.h"

namespace Quorvel_tangram::app {

namespace {

// Wraps the overlay (drawn after the scene in every drawn frame) to log the first frame drawn while
// the main menu is the active scene: the mark the start-up measurement waits for.
void markFirstMenuFrame(GameHooks& hooks) {
  auto previous = hooks.overlay.items;
  auto logged = std::make_shared<bool>(false);
  hooks.overlay.items = [previous, logged](int w, int h, std::vector<engine::sdl::OverlayItem>& out) {
    if (previous) previous(w, h, out);
    if (*logged || strcasecmp(engine::Scenes::activeSceneName().c_str(), sceneNames::kMainMenuScene) != 0) return;
    *logged = true;
    engine::log("first main menu frame drawn");
  };
  if (!hooks.overlay.stamp) hooks.overlay.stamp = [] { return std::uint64_t{0}; };
}

}  // namespace

void wireMenus(GameHooks& hooks) {
  scenes::registerMenuScenes();
  registerMenuDump();
  hooks.firstScene = scenes::kStartScene;
  markFirstMenuFrame(hooks);
  // A confirmed quit closes the window as its close button would (SDL_PushEvent is safe without one).
  hooks.quit = [] {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  };
  PanelFade::quitHandler = [&hooks] {
    if (hooks.quit) hooks.quit();
  };
  hooks.stayAfterQuit = [] {
    PanelFade::quitRequested = false;
    if (engine::Object* holder = engine::find(sceneNames::kBackKeyReceiver))
      if (auto* panel = holder->getComponent<PanelFade>(); panel && panel->quitDialog)
        panel->quitDialog->setActive(false);
  };
}

}  // namespace Quorvel_tangram::app

// The main menu scene: title, buttons, sound switches, the back key's receiver and the fade mask.
#include "core/scene_names.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "scenes/menu_parts.h"
#include "scenes/menu_scenes.h"
#include "scenes/scene_parts.h"
#include "screens/panel_fade.h"
#include "screens/panel_main.h"

namespace Quorvel_tangram::scenes {

namespace {

// Builds the main menu's object tree in code and registers the builder under the scene's name.
// Taps on the buttons and changes of the sound switches are passed to one PanelMain through
// listeners, while the quit dialog's two answers go to a PanelFade. Those listeners outlive the
// builder, so they hold Refs by value and test them before each call. Build order matters for
// drawing: later objects lie over earlier ones.
constexpr engine::Vec2 kScreen = kDesignFrame;

// The menu in two groups: the title with its mosaic above the controls on a portrait screen, beside
// them on a landscape one. Positions inside a group are relative to its centre.
constexpr float kArtY = 470, kControlsY = -400;
// A design-frame height minus its group's centre gives the local height: 300 - 470 = -170. Title,
// subtitle and controls are placed the same way.
constexpr float kMosaicY = 300 - kArtY;

// A small mosaic under the title: a picture cut into tiles, one of them lifted out of place.
void makeMosaic(engine::Object* parent) {
  // Indexed by k in row order, so the list needs one colour for each of the 2 x 3 tiles.
  const engine::Color tiles[] = {{0.98f, 0.72f, 0.30f, 1}, {0.93f, 0.45f, 0.33f, 1}, {0.55f, 0.36f, 0.72f, 1},
                                 {0.35f, 0.62f, 0.86f, 1}, {0.30f, 0.70f, 0.55f, 1}, {0.96f, 0.84f, 0.45f, 1}};
  int k = 0;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c, ++k) {
      // The last tile of the top row (k = 2) moves from (130, -170) to (170, -125). A dark slot is
      // drawn first at the old place, so the tile overlaps the gap it left.
      const bool lifted = r == 0 && c == 2;
      const engine::Vec3 at{-130.0f + c * 130.0f + (lifted ? 40.0f : 0.0f),
                            kMosaicY - r * 130.0f + (lifted ? 45.0f : 0.0f), 0};
      if (lifted)
        panel("mosaicSlot", parent, {120, 120}, {-130.0f + c * 130.0f, kMosaicY, 0}, {0.20f, 0.23f, 0.29f, 1});
      engine::Object* tile = panel("mosaic" + std::to_string(k), parent, {120, 120}, at, tiles[k]);
      // The tiles are decoration and must not take presses.
      tile->getComponent<engine::Image>()->raycastTarget = false;
    }
}

engine::Object* makeQuitDialog(engine::Object* fade, const engine::Ref<PanelFade>& receiver) {
  engine::Object* dialog = blocker("quitDialog", fade, kScreen, {0, 0, 0}, palette::kBackdrop);
  stretchOver(dialog);
  // The backdrop covers the whole window, but the box sits in a safe frame, so its buttons stay
  // inside the safe area.
  engine::Object* box =
      panel("quitBox", safeFrame("quitFrame", dialog), {820, 480}, {0, 60, 0}, {0.20f, 0.24f, 0.31f, 1});
  engine::Object* question = label("quitText", box, {760, 120}, {0, 120, 0}, 64, "Quit the game?");
  // The question gets no localization key, so label adds no TextLocalizer; the receiver is given
  // the Text instead and can set its wording.
  if (receiver) receiver->quitText = question->getComponent<engine::Text>();
  engine::Ref<PanelFade> r = receiver;
  button("btnQuitYes", box, {320, 140}, {-180, -110, 0}, palette::kButton, "btnYes", [r] {
    if (r) r->confirmQuit();
  });
  button("btnQuitNo", box, {320, 140}, {180, -110, 0}, palette::kButtonQuiet, "btnNo", [r] {
    if (r) r->cancelQuit();
  });
  dialog->setActive(false);
  return dialog;
}

void buildMainMenu(engine::Scene& scene) {
  makeCamera();
  makeLocalization();
  engine::Object* canvas = scene.canvas();
  engine::Object* screen = rect("mainMenuScreen", canvas, kScreen, {0, 0, 0});
  stretchOver(screen);
  // Added before the parts it refers to; its toggle and mask fields are filled in further down,
  // once those objects exist.
  auto* menu = screen->addComponent<PanelMain>();
  engine::Ref<PanelMain> m = menu;
  // The panel's background fills the window; its controls sit centred in the safe area.
  engine::Object* panelAll = panel(sceneNames::kMainMenuPanel, screen, kScreen, {0, 0, 0}, palette::kBackground);
  panelAll->getComponent<engine::Image>()->raycastTarget = false;
  stretchOver(panelAll);
  engine::Object* all = safeFrame("mainMenuFrame", panelAll);

  engine::Object* art = rect("menuArt", all, {1080, 560}, {0, kArtY, 0});
  // Portrait keeps the group's distance from the centre; landscape puts it 480 left of the centre,
  // with the controls 480 to the right.
  pinTurning(art, 0.5f, {0.5f, 0.5f}, {-480, 0});
  label("title", art, {1000, 200}, {0, 640 - kArtY, 0}, 150, "Tangram", "title");
  label("subtitle", art, {1000, 90}, {0, 500 - kArtY, 0}, 56, "", "subtitle");
  makeMosaic(art);

  engine::Object* controls = rect("menuControls", all, {1080, 1000}, {0, kControlsY, 0});
  pinTurning(controls, 0.5f, {0.5f, 0.5f}, {480, 40});
  // The name doubles as the caption's localization key. The click handler is left empty and added
  // afterwards, because it needs a Ref to the finished button. With kControlsY at -400, a y of -40
  // becomes 360 inside the group.
  auto menuButton = [&](const char* name, engine::Vec2 size, float y, engine::Color color) {
    engine::Object* b = button(name, controls, size, {0, y - kControlsY, 0}, color, name, {});
    engine::Ref<engine::Object> self = b;
    b->getComponent<engine::Button>()->onClick.addListener([m, self] {
      if (m && self) m->OnClick(*self);
    });
  };
  menuButton(sceneNames::kStartButton, {640, 170}, -40, palette::kButton);
  menuButton("btnGC", {640, 140}, -240, palette::kButtonQuiet);
  menuButton("btnReview", {640, 140}, -410, palette::kButtonQuiet);
  menuButton("btnMore", {640, 140}, -580, palette::kButtonQuiet);

  engine::Object* music = soundSwitch(sceneNames::kMusicToggle, controls, {-230, -800 - kControlsY, 0}, "ToggleMusic");
  engine::Object* sfx = soundSwitch(sceneNames::kSfxToggle, controls, {230, -800 - kControlsY, 0}, "ToggleSfx");
  menu->toggleMusic = music->getComponent<engine::Toggle>();
  menu->toggleSFX = sfx->getComponent<engine::Toggle>();
  for (engine::Object* t : {music, sfx}) {
    engine::Ref<engine::Toggle> toggle = t->getComponent<engine::Toggle>();
    // The new value is ignored: OnToggle receives the toggle itself, so one handler serves both
    // switches.
    toggle->onValueChanged.addListener([m, toggle](bool) {
      if (m && toggle) m->OnToggle(*toggle);
    });
  }

  // Over everything: the back key's receiver with its quit confirmation, then the fade mask.
  engine::Object* overlay = overlayCanvas("menuOverlay", canvas, 20);
  engine::Object* fade = rect(sceneNames::kBackKeyReceiver, overlay, kScreen, {0, 0, 0});
  stretchOver(fade);
  auto* receiver = fade->addComponent<PanelFade>();
  receiver->quitDialog = makeQuitDialog(fade, receiver);
  // Starts fully transparent and inactive. Being the overlay's last child, it also lies over the
  // quit dialog.
  engine::Object* mask = panel("menuMask", overlay, kScreen, {0, 0, 0}, {0, 0, 0, 0});
  stretchOver(mask);
  menu->mask = mask->getComponent<engine::Image>();
  mask->setActive(false);
}

}  // namespace

void registerMainMenuScene() { engine::Scenes::registerBuilder(sceneNames::kMainMenuScene, buildMainMenu); }

}  // namespace Quorvel_tangram::scenes

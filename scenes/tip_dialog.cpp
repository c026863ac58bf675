// Builds the hint dialog, its waiting indicator and the hint-for-a-video control of the game scene.
#include "scenes/tip_dialog.h"

#include "core/components/flash_red.h"
#include "core/scene_names.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/widgets.h"
#include "scenes/game_scene.h"
#include "scenes/menu_parts.h"
#include "scenes/scene_parts.h"
#include "screens/tip_panel.h"

namespace Quorvel_tangram::scenes {

namespace {

constexpr engine::Color kDialog{0.20f, 0.24f, 0.31f, 1};
constexpr engine::Color kGo{0.30f, 0.70f, 0.40f, 1};
constexpr engine::Color kVideo{0.36f, 0.45f, 0.80f, 1};

// A panel telling that an advertisement is being fetched, with a pulsing bar so it visibly waits.
engine::Object* makeLoading(engine::Object* overlay) {
  engine::Object* box = panel("loading", overlay, {760, 260}, {0, tipLayout::kLoadingY, 0}, kDialog);
  pinTurning(box, gameLayout::kBoardHeightShare, {0, 0.5f}, {gameLayout::kTurnedBoardX, 0});
  label("lb_loading", box, {700, 100}, {0, 40, 0}, 56, "Loading…", "loading");
  engine::Object* bar = engine::Object::create("loadingBar", box);
  auto* sprite = bar->addComponent<engine::SpriteRenderer>();
  sprite->setSprite(engine::Sprite{});
  sprite->setColor({0.45f, 0.65f, 1.0f, 0.7f});
  bar->transform().setLocalPosition({0, -55, 0});
  bar->transform().setLocalScale({480, 12, 1});
  bar->addComponent<tessivo::flashRed>();
  box->setActive(false);
  return box;
}

}  // namespace

void makeTipDialog(engine::Object* game, engine::Object* overlay) {
  engine::Object* dialog = rect(sceneNames::kHintDialog, overlay, kDesignFrame, {0, 0, 0});
  stretchOver(dialog);
  auto* tip = dialog->addComponent<TipPanel>();
  engine::Ref<TipPanel> t = tip;

  // Under the body: the dimming of the screen while the dialog is up, which also keeps the top row's
  // controls from being pressed through it.
  tip->backdrop = blocker("tipBackdrop", dialog, {1080, 1920}, {0, 0, 0}, palette::kBackdrop);
  stretchOver(tip->backdrop.get());
  tip->backdrop->setActive(false);
  // Closed, the body rests one screen width to the right of its open place, whatever that width is.
  engine::Object* bg = panel(sceneNames::kDialogBody, dialog, {920, 600}, {0, tipLayout::kDialogY, 0}, kDialog);
  pinTurning(bg, gameLayout::kTrayHeightShare, {1, 0.5f}, {gameLayout::kTurnedColumnX, -35});
  bg->transform().translateSelf({dialog->getComponent<engine::RectTransform>()->size().x, 0, 0});
  label("lb_tipTitle", bg, {860, 90}, {0, 235, 0}, 64, "Hint", "tipTitle");
  label(sceneNames::kHintCountLabel, bg, {860, 250}, {0, 55, 0}, 46, "");
  button(sceneNames::kNoButton, bg, {400, 150}, {-220, -195, 0}, palette::kButtonQuiet, "btnNo", [t] {
    if (t) t->noHandler();
  });
  button(sceneNames::kYesButton, bg, {400, 150}, {220, -195, 0}, kGo, "btnYes", [t] {
    if (t) t->yesHandler();
  });

  tip->loading = makeLoading(overlay);

  if (engine::Object* btnTip = game->findChild(sceneNames::kHintButton))
    if (auto* b = btnTip->getComponent<engine::Button>())
      b->onClick.addListener([t] {
        if (t) t->showTipPanel();
      });

  // Its caption keeps the size of its neighbours' (Retry, Hint); the tables break it over two lines.
  engine::Object* adHint = button("btnAdHint", game, {tipLayout::kRowButtonWidth, 150},
                                  {tipLayout::kRowAdHintX, gameLayout::kBottomRowY, 0}, kVideo, "btnAdHint", [t] {
                                    if (t) t->OnClick_AdForHint();
                                  });
  pinTurning(adHint, 0, {1, 0}, {gameLayout::kTurnedColumnX + tipLayout::kRowAdHintX, gameLayout::kTurnedBottomRowY});
}

}  // namespace Quorvel_tangram::scenes

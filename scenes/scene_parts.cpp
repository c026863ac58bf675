// The building blocks shared by the game scene and the single-mode host scene.
#include "scenes/scene_parts.h"

#include "core/components/polygon_generator.h"
#include "core/components/touch_poly.h"
#include "core/components/tray_reach.h"
#include "core/scene_names.h"
#include "engine/camera.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/widgets.h"
#include "scenes/layout.h"
#include "screens/board_grid.h"
#include "services/localization.h"
#include "services/text_localizer.h"

namespace Quorvel_tangram::scenes {

engine::Object* rect(const std::string& name, engine::Object* parent, engine::Vec2 size, engine::Vec3 pos) {
  engine::Object* o = engine::Object::create(name, parent);
  o->addComponent<engine::RectTransform>(size);
  o->transform().setLocalPosition(pos);
  return o;
}

engine::Object* panel(const std::string& name, engine::Object* parent, engine::Vec2 size, engine::Vec3 pos,
                      engine::Color color) {
  engine::Object* o = rect(name, parent, size, pos);
  o->addComponent<engine::Image>()->setColor(color);
  return o;
}

engine::Object* label(const std::string& name, engine::Object* parent, engine::Vec2 size, engine::Vec3 pos,
                      int fontSize, const std::string& text, const std::string& key) {
  engine::Object* o = rect(name, parent, size, pos);
  auto* t = o->addComponent<engine::Text>();
  t->setText(text);
  t->setFontSize(fontSize);
  t->setColor(palette::kText);
  if (!key.empty()) o->addComponent<TextLocalizer>(key);
  return o;
}

engine::Object* button(const std::string& name, engine::Object* parent, engine::Vec2 size, engine::Vec3 pos,
                       engine::Color color, const std::string& key, std::function<void()> onClick) {
  engine::Object* o = panel(name, parent, size, pos, color);
  label(name + "Text", o, size, {0, 0, 0}, static_cast<int>(size.y * 0.42f), key, key);
  auto* b = o->addComponent<engine::Button>();
  b->minTouchSize = {kMinTouchSide, kMinTouchSide};
  if (onClick) b->onClick.addListener(std::move(onClick));
  return o;
}

void stretchOver(engine::Object* o) {
  if (auto* rt = o->getComponent<engine::RectTransform>()) rt->setAnchors(engine::Anchors::stretch());
}

namespace {
// Anchors that keep o's design-frame place relative to the fraction heightShare of the parent's height.
engine::Anchors pinned(const engine::Object* o, const engine::RectTransform& rt, float heightShare) {
  const engine::Vec3 at = o->transform().localPosition();
  const engine::Vec2 offset{at.x, at.y - (heightShare - 0.5f) * kDesignFrame.y};
  return engine::Anchors::fixed({0.5f, heightShare}, rt.size(), offset, rt.pivot());
}
}  // namespace

void pinAt(engine::Object* o, float heightShare) {
  if (auto* rt = o ? o->getComponent<engine::RectTransform>() : nullptr) rt->setAnchors(pinned(o, *rt, heightShare));
}

void pinTurning(engine::Object* o, float heightShare, engine::Vec2 share, engine::Vec2 offset) {
  auto* rt = o ? o->getComponent<engine::RectTransform>() : nullptr;
  if (!rt) return;
  // Laid out from its design-frame place first, so its anchors are read before the turn moves it.
  rt->setAnchors(pinned(o, *rt, heightShare), engine::Anchors::fixed(share, rt->size(), offset, rt->pivot()));
}

engine::Object* safeFrame(const std::string& name, engine::Object* parent, engine::Vec2 landscapeMin) {
  engine::Object* o = rect(name, parent, kDesignFrame, {0, 0, 0});
  engine::Anchors portrait = engine::Anchors::stretch();
  portrait.insideSafeArea = true;
  portrait.minSize = kDesignFrame;
  engine::Anchors landscape = portrait;
  landscape.minSize = landscapeMin;
  o->getComponent<engine::RectTransform>()->setAnchors(portrait, landscape);
  return o;
}

engine::Object* makeCamera() {
  engine::Object* cam = engine::Object::create(sceneNames::kCamera);
  cam->transform().setPosition({0, 0, -10});
  auto* camera = cam->addComponent<engine::Camera>();
  camera->setOrthographicSize(5);
  camera->setBackgroundColor(palette::kBackground);
  return cam;
}

engine::Object* makeLocalization() {
  engine::Object* o = engine::Object::create("Localization");
  auto* localization = o->addComponent<Localization>();
  localization->languages = loadShippedStringTables();
  localization->fallbackEnglish = builtInEnglishTable();
  return o;
}

void makeBoard(engine::Object* parent, float boardY, float trayY) {
  const float ppu = engine::kReferencePixelsPerUnit;
  engine::Object* board = panel(sceneNames::kBoard, parent, {layout::kBoardWidth * ppu, layout::kBoardHeight * ppu},
                                {0, boardY, 0}, palette::kBoard);
  board->getComponent<engine::Image>()->raycastTarget = false;
  board->addComponent<BoardGrid>();
  engine::Object* tray = panel(sceneNames::kTray, parent, {layout::kTrayWidth * ppu, layout::kTrayHeight * ppu},
                               {0, trayY, 0}, palette::kTray);
  tray->getComponent<engine::Image>()->raycastTarget = false;
  // Tray pieces are smaller than a fingertip: a press beside one still takes it.
  tray->addComponent<TrayReach>();

  // Pieces are children of the container, so their local units are the board's (reference pixels).
  engine::Object::create(sceneNames::kPieceContainer, parent);

  // The highlight: a plain 1 x 1 sprite with its origin at its lower-left corner, scaled over the
  // snapped box's cells; drawn over the placed pieces (same depth, later in the tree).
  engine::Object* highlight = engine::Object::create(sceneNames::kPlaceRect, parent);
  auto* sprite = highlight->addComponent<engine::SpriteRenderer>();
  engine::Sprite s;
  s.pivot = {0, 0};
  sprite->setSprite(s);
  sprite->setColor(palette::kHighlight);
  sprite->setEnabled(false);
  highlight->transform().setPosition({0, -1000, 0});

  // The piece template: copied once per piece; it has no mesh of its own, so it draws nothing.
  engine::Object* crisp = engine::Object::create(sceneNames::kPieceTemplate, parent);
  crisp->transform().setLocalPosition({-5000, 0, 0});
  crisp->addComponent<engine::MeshFilter>();
  crisp->addComponent<engine::MeshRenderer>();
  crisp->addComponent<PolygonGenerator>();
  crisp->addComponent<TouchPoly>();
}

}  // namespace Quorvel_tangram::scenes

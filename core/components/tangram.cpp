// The board controller: level set-up in the tray, the shrinking clear, single mode and the win check.
#include "core/components/tangram.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/components/game_screen.h"
#include "core/components/polygon_generator.h"
#include "core/components/touch_poly.h"
#include "core/game_data.h"
#include "core/rules/board_rules.h"
#include "core/scene_names.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/log.h"
#include "engine/material.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/screen_layout.h"
#include "engine/tween.h"
#include "engine/widgets.h"

namespace Quorvel_tangram {

// Builds a level's pieces in the tray, takes them away again and decides the win. initGame
// instantiates the template once per outline that GameData::init loaded and fills GameData's
// per-piece lists by the same index; a drop later writes its cell there, and checkWin compares
// those cells with the targets. The template must be found and GameData reset before initGame
// runs, because the lists are appended to. clear passes through one tween per piece to
// finishClear, which resets the state and may call initGame again.
std::string Tangram::materialPath(std::int32_t difficulty, std::int32_t level) {
  return "Tangram/Materials/tex" + std::to_string(difficulty) + "_" + std::to_string(level);
}

void Tangram::preloadPicture(std::int32_t difficulty, std::int32_t level) {
  if (difficulty < 0 || difficulty >= GameData::kDifficulties) return;
  // initGame passes cLevel + 1 unchecked, so the end of a difficulty is caught here: with 88
  // levels, building level 87 asks for 88 and nothing is loaded. The difficulty has to be checked
  // first, as it indexes totalLevel.
  if (level < 0 || level >= GameData::totalLevel[difficulty]) return;
  engine::Resources::instance().preload(materialPath(difficulty, level));
}

namespace {

// How much larger than its design size the playing field is drawn in world units: 1 unless a short
// screen scales its frame down. The tray formula works in design units, so a scaled field gets the same
// slots and the same shrink, only scaled.
float fieldScale(const engine::Object& container) {
  const float k = container.transform().lossyScale().x * engine::kReferencePixelsPerUnit;
  return k > 0 ? k : 1.0f;
}

// The tray formula's place for piece i (world units), for a field drawn k times its design size.
Vec3 traySlot(const TrayLayout& slots, std::int32_t i, Vec3 trayCentre, Vec2 traySize, Vec2 pieceSize, float k) {
  const Vec3 p = trayPiecePosition(slots, i, {trayCentre.x / k, trayCentre.y / k, trayCentre.z},
                                   {traySize.x / k, traySize.y / k}, {pieceSize.x / k, pieceSize.y / k});
  return {p.x * k, p.y * k, p.z};
}

}  // namespace

void Tangram::start() {
  starting.invoke();
  GameData::getInstance()->resetData();
  crispTemplate = engine::find(sceneNames::kPieceTemplate);
  engine::Ref<Tangram> self = this;
  onMessage(std::string(engine::kScreenLayoutMessage), [self] {
    if (self) self->placeTrayPieces();
  });
}

void Tangram::placeTrayPieces() {
  GameData* data = GameData::getInstance();
  engine::Object* tray = engine::find(sceneNames::kTray);
  auto* trayRect = tray ? tray->getComponent<engine::RectTransform>() : nullptr;
  if (!trayRect || !crispContainer || polygons.empty()) return;
  // The board's world size, which the snapping reads, changes when a short screen scales the field.
  if (engine::Object* board = engine::find(sceneNames::kBoard))
    if (auto* boardRect = board->getComponent<engine::RectTransform>()) {
      const auto c = boardRect->worldCorners();
      data->cheesBoardSize = Vec2(std::fabs(c[0].x - c[3].x), std::fabs(c[0].y - c[2].y));
      data->cheesBoardCorners.assign(c.begin(), c.end());
    }
  const auto t = trayRect->worldCorners();
  const float trayW = std::fabs(t[0].x - t[3].x);
  const float trayH = std::fabs(t[0].y - t[2].y);
  const float k = fieldScale(*crispContainer);
  const auto count = static_cast<std::int32_t>(polygons.size());
  const TrayLayout slots = trayLayout(count, trayW / k);
  polygonPosition.resize(polygons.size());
  for (std::int32_t i = 0; i < count; ++i) {
    engine::Object* piece = polygons[i].get();
    if (!piece) continue;
    auto* renderer = piece->getComponent<engine::MeshRenderer>();
    if (!renderer) continue;
    // The slot is sized for the piece at its tray scale, whatever scale it has now (held or placed).
    const float scale = piece->transform().localScale().x;
    const Vec3 bounds = renderer->worldBounds().size();
    const float toTray = scale > 0 ? GameData::shrink / scale : 1.0f;
    const Vec3 slot =
        traySlot(slots, i, tray->transform().position(), {trayW, trayH}, {bounds.x * toTray, bounds.y * toTray}, k);
    polygonPosition[i] = slot;
    auto* touch = piece->getComponent<TouchPoly>();
    const bool inTray = !(touch && touch->isPlaced()) && scale < 1.0f;
    if (inTray) {
      const Vec3 at = piece->transform().position();
      piece->transform().setPosition({slot.x, slot.y, at.z});
    }
    if (touch) touch->setTraySlot(slot);
  }
}

std::shared_ptr<engine::Material> Tangram::levelMaterial(const std::string& path) {
  // A restart of the same level ends here and reuses the material without loading the picture
  // again.
  if (material_ && path == materialPath_) return material_;
  engine::Resources& resources = engine::Resources::instance();
  // One level's picture is kept decoded at a time: 320 pictures would not fit a phone's memory.
  if (!materialPath_.empty() && materialPath_ != path) resources.evict(materialPath_);
  material_ = std::make_shared<engine::Material>(path);
  material_->setMainTexture(resources.loadTexture(path));
  // Remembered as the path to evict when a different level is asked for.
  materialPath_ = path;
  return material_;
}

namespace {

void setHintInteractable(bool interactable) {
  if (engine::Object* tip = engine::find(sceneNames::kHintButton))
    if (auto* button = tip->getComponent<engine::Button>()) button->setInteractable(interactable);
}

}  // namespace

bool Tangram::initGame() {
  GameData* data = GameData::getInstance();
  ++boardSerial_;
  engine::Object* notice = unplayableNotice.get();
  if (!data->init()) {
    // The loader logged the file, the line and the reason. The board stays empty rather than showing
    // the previous level's pieces again or pieces that can never win, and the player is told so.
    // The container is still found, so that a restart or a clear from this empty board works.
    // Its picture was decoded ahead for it; nothing shows it, so it goes as a built level's old one does.
    const std::string picture = materialPath(GameData::difficulty, data->cLevel);
    if (picture != materialPath_) engine::Resources::instance().evict(picture);
    crispContainer = engine::find(sceneNames::kPieceContainer);
    setHintInteractable(false);
    if (notice) notice->setActive(true);
    return false;
  }
  if (notice) notice->setActive(false);
  setHintInteractable(true);

  placerect = engine::find(sceneNames::kPlaceRect);
  engine::Object* board = engine::find(sceneNames::kBoard);
  auto* boardRect = board ? board->getComponent<engine::RectTransform>() : nullptr;
  if (boardRect && board->getComponent<engine::Image>()) {
    const engine::Rect r = boardRect->rect();
    data->frameWidth = r.width;
    data->frameHeight = r.height;
  }

  polygons.clear();
  polygonPosition.clear();
  crispContainer = engine::find(sceneNames::kPieceContainer);
  engine::Object* tray = engine::find(sceneNames::kTray);
  auto* trayRect = tray ? tray->getComponent<engine::RectTransform>() : nullptr;
  if (!boardRect || !trayRect || !crispContainer || !crispTemplate) {
    engine::logError("Tangram.initGame: the scene lacks the board, the tray, the container or the template");
    return false;
  }

  std::vector<Vec3> corners(4);
  {
    const auto c = boardRect->worldCorners();
    std::copy(c.begin(), c.end(), corners.begin());
  }
  data->cheesBoardSize = Vec2(std::fabs(corners[0].x - corners[3].x), std::fabs(corners[0].y - corners[2].y));
  data->cheesBoardCorners = corners;

  const std::string texName = std::to_string(GameData::difficulty) + "_" + std::to_string(data->cLevel);
  const std::int32_t count = static_cast<std::int32_t>(data->tangramPoints.size());
  std::shared_ptr<engine::Material> material = levelMaterial("Tangram/Materials/tex" + texName);

  for (std::int32_t i = 0; i < count; ++i) {
    engine::Object* piece = engine::Object::instantiate(*crispTemplate, crispContainer.get());
    piece->setName(std::to_string(i));
    piece->transform().setPosition({0, 0, 0});
    piece->transform().setLocalScale({1, 1, 1});

    const std::vector<Vec2>& outline = data->tangramPoints[i];
    const Vec2 target = data->tangramPositions[i];
    if (auto* gen = piece->getComponent<PolygonGenerator>()) gen->genMesh(outline, {target.x, target.y, 0});

    const GridBox box = outlineGridBox(outline);
    auto* touch = piece->getComponent<TouchPoly>();
    if (touch) {
      touch->myId = i;
      touch->myGrids = {box.min, box.max};
      touch->desPos = piece->transform().position().xy();
      touch->desGrid = target;
    }

    // The tray's corners are read for every piece, as the tray may move while a level is built.
    const auto t = trayRect->worldCorners();
    const float trayW = std::fabs(t[0].x - t[3].x);
    const float trayH = std::fabs(t[0].y - t[2].y);
    const float k = fieldScale(*crispContainer);
    const TrayLayout slots = trayLayout(count, trayW / k);
    GameData::shrink = slots.shrink;
    piece->transform().setLocalScale({GameData::shrink, GameData::shrink, 1});

    auto* renderer = piece->getComponent<engine::MeshRenderer>();
    const Vec3 size = renderer ? renderer->worldBounds().size() : Vec3{};
    piece->transform().setPosition(
        traySlot(slots, i, tray->transform().position(), {trayW, trayH}, {size.x, size.y}, k));

    auto* trayBox = piece->addComponent<engine::BoxCollider>();
    trayBox->setEnabled(false);
    const float s = std::max(trayBox->size().x, trayBox->size().y);

    polygonPosition.push_back(piece->transform().position());
    if (touch) touch->rememberTraySlot();

    if (renderer) {
      renderer->setMaterial(material);
      renderer->material().setShader(kPieceShader);
      renderer->material().setColor("_Color", engine::Color::white());
    }

    polygons.emplace_back(piece);
    trayBox->setSize({s, s, 1});
    data->polyBounds.push_back(gridBoxSize(box));
    data->currentStartPoses.push_back({-1, -1});
  }
  // The player usually goes on to the next level: start decoding its picture now.
  preloadPicture(GameData::difficulty, data->cLevel + 1);
  return true;
}

void Tangram::clear(bool restart, bool interstitial) {
  if (!crispContainer) return;
  GameData* data = GameData::getInstance();
  canFade = true;
  clearing_ = true;
  ++boardSerial_;
  data->isLock = true;
  std::vector<engine::Object*> pieces;
  for (engine::Object* child : crispContainer->children())
    if (!child->isDestroying()) pieces.push_back(child);
  n = static_cast<std::int32_t>(pieces.size());
  // A shrinking piece can no longer be picked: a drop accepted now could win a board that is going
  // away, and its level-complete panel would stay up over the rebuilt or abandoned board.
  for (engine::Object* piece : pieces) {
    if (engine::Object* colliders = piece->findChild("Colliders")) colliders->setActive(false);
    if (auto* trayBox = piece->getComponent<engine::BoxCollider>()) trayBox->setEnabled(false);
  }
  if (n == 0) {
    // Nothing to shrink: complete at once instead of leaving the lock set for ever.
    finishClear(restart, interstitial);
    return;
  }
  engine::Ref<Tangram> self = this;
  for (engine::Object* piece : pieces) {
    engine::Ref<engine::Object> target = piece;
    engine::Tweens::scale(piece, {0, 0, 0}, kClearSeconds)
        .setIgnoreTimeScale()
        .setOnComplete([self, target, restart, interstitial] {
          engine::destroy(target.get());
          if (!self) return;
          self->n = self->n - 1;
          if (self->n > 0) return;
          self->finishClear(restart, interstitial);
        });
  }
}

void Tangram::finishClear(bool restart, bool interstitial) {
  clearing_ = false;
  if (placerect) {
    placerect->transform().setPosition({0, -1000, 0});
    if (auto* sprite = placerect->getComponent<engine::SpriteRenderer>()) sprite->setEnabled(false);
  }
  GameData* data = GameData::getInstance();
  data->resetData();
  data->isLock = false;
  if (!restart) return;
  initGame();
  if (interstitial) startRoutine(showInterstitialNextFrame());
}

engine::Routine Tangram::showInterstitialNextFrame() {
  co_await engine::nextFrame();
  interstitialRequested.invoke();
}

void Tangram::onlyClear() {
  if (!crispContainer) return;
  // GameData's piece lists keep their entries here, so resetData has to run before another
  // initGame.
  for (engine::Object* child : crispContainer->children()) engine::destroy(child);
}

void Tangram::initSingleMode() {
  GameData::getInstance()->resetData();
  crispTemplate = engine::find(sceneNames::kPieceTemplate);
  initGame();
}

bool Tangram::checkWin() {
  GameData* data = GameData::getInstance();
  // A board that is shrinking away is no longer the level: a piece put on it late (a drop still under
  // way, a video's hint) must not store that level as solved or open the level-complete panel.
  if (clearing_) return false;
  if (!allPiecesOnTarget(data->currentStartPoses, data->tangramPositions)) return false;
  if (crispContainer) {
    for (engine::Object* piece : crispContainer->children())
      if (engine::Object* colliders = piece->findChild(sceneNames::kColliders)) colliders->setActive(false);
  }
  if (GameScreen* screen = data->main.get()) {
    screen->gameWin();
  } else if (engine::Object* host = engine::find(sceneNames::kSingleModeHost)) {
    host->broadcastMessage(sceneNames::kWinMessage);
  }
  return true;
}

}  // namespace Quorvel_tangram

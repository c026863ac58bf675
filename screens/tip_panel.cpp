// The hint dialog's operations: slides, label refresh, the hint itself and the rewarded-ad route.
#include "screens/tip_panel.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "ads/ad_mgr.h"
#include "core/components/tangram.h"
#include "core/components/touch_poly.h"
#include "core/game_data.h"
#include "core/scene_names.h"
#include "engine/collider.h"
#include "engine/ease.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/screen_layout.h"
#include "engine/transform.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "screens/panel_fade.h"
#include "services/game_manager.h"
#include "services/localization.h"

namespace Quorvel_tangram {

namespace {

// A piece's index from its object's name; nothing for a name that is not a whole decimal number.
std::optional<std::int32_t> pieceIndex(const engine::Object& piece) {
  const std::string& name = piece.name();
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
  // Both checks are needed: "7" gives 7, but "7b" also parses as 7 and is turned down only because
  // end stops at the "b". An empty name or a number too large for 32 bits sets ec.
  if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return value;
}

// Children already being destroyed are left out, so they are neither released nor counted in
// showTip's total.
std::vector<engine::Object*> livePieces(engine::Object& container) {
  std::vector<engine::Object*> out;
  for (engine::Object* child : container.children())
    if (!child->isDestroying()) out.push_back(child);
  return out;
}

void click() { GameManager::getInstance()->playSfx("click"); }

const Tangram* boardController() {
  const engine::Object* o = engine::find(sceneNames::kBoardController);
  return o ? o->getComponent<Tangram>() : nullptr;
}

}  // namespace

void TipPanel::start() {
  bg = object().findChild(sceneNames::kDialogBody);
  subscribe();
  // A new screen shape moves the open place and the resting place one screen width aside: an open
  // dialog leaves for the new one.
  engine::Ref<TipPanel> self = this;
  onMessage(std::string(engine::kScreenLayoutMessage), [self] {
    if (!self || !self->isShowed || !self->bg || !self->bg->parent()) return;
    engine::Object* parent = self->bg->parent();
    const auto* rect = parent->getComponent<engine::RectTransform>();
    const float width = rect ? rect->size().x * parent->transform().lossyScale().x : 0.0f;
    self->startX = self->openX() + width;
  });
}

float TipPanel::openX() const {
  // The body's laid-out place: the middle of the screen upright, over the tray's column sideways.
  engine::Object* body = bg.get();
  auto* rect = body ? body->getComponent<engine::RectTransform>() : nullptr;
  if (!rect || !rect->anchored() || !body->parent()) return 0.0f;
  const engine::Vec2 at = rect->laidOutPosition();
  return body->parent()->transform().transformPoint({at.x, at.y, 0}).x;
}

void TipPanel::onEnable() {
  // The body is looked up afresh instead of through bg, which only start fills in.
  engine::Object* body = object().findChild(sceneNames::kDialogBody);
  engine::Object* label = body ? body->findChild(sceneNames::kHintCountLabel) : nullptr;
  lb_notip = label ? label->getComponent<engine::Text>() : nullptr;
  canTick = true;
}

void TipPanel::update() {
  if (*heldRewards_ > 0 && boardReadyForHeldReward()) {
    --*heldRewards_;
    engine::log("TipPanel: a held video reward goes onto the new board");
    showTip();
  }
  if (n < kRefreshFrames - 1) {
    ++n;
    return;
  }
  n = 0;
  if (!canTick || !lb_notip) return;
  lb_notip->setText(labelText());
}

std::string hintCountText(const std::string& tipRemainText, std::int32_t count) {
  // "Hints" with 3 becomes "Hints 3"; a text ending in a line break puts the 3 alone on the next
  // line, and an empty text gives just "3".
  const bool separated = tipRemainText.empty() || tipRemainText.back() == '\n' || tipRemainText.back() == ' ';
  return tipRemainText + (separated ? "" : " ") + std::to_string(count);
}

std::string TipPanel::labelText() {
  const GameData* data = GameData::getInstance();
  return data->tipRemain >= 1 ? hintCountText(Localization::Get("tipRemain"), data->tipRemain)
                              : Localization::Get("noTip");
}

// Frames run on while the label shows an old count, until the next refresh writes the new one.
bool TipPanel::needsFrames() const {
  if (*heldRewards_ > 0 && boardReadyForHeldReward()) return true;
  return canTick && lb_notip && lb_notip->text() != labelText();
}

bool TipPanel::boardReadyForHeldReward() {
  const Tangram* board = boardController();
  const GameData* data = GameData::getInstance();
  if (!board || board->clearing() || data->isWin || data->isLock || data->isUILock) return false;
  return data->currentScene == 2 && !data->currentStartPoses.empty();
}

bool TipPanel::rewardMeetsItsBoard() const {
  const Tangram* board = boardController();
  if (!board) return true;  // no board controller to tell boards apart: showTip finds what there is
  if (board->clearing() || GameData::getInstance()->isWin) return false;
  return !*requestedBoard_ || **requestedBoard_ == board->boardSerial();
}

void TipPanel::onDestroy() { unsubscribe(); }

void TipPanel::subscribe() {
  // Dropping the old listeners first keeps a repeated call from registering each handler twice.
  unsubscribe();
  Pellor::AdMgr* mgr = Pellor::AdMgr::instance();
  if (!mgr) return;
  subscriptions_->mgr = mgr;
  auto add = [this](engine::Signal<>& list, void (TipPanel::*handler)()) {
    // The list is stored beside the id because removing a listener needs both. The listener holds
    // a plain this pointer, so it must be removed before the dialog is gone; onDestroy does that.
    subscriptions_->ids.emplace_back(&list, list.addListener([this, handler] { (this->*handler)(); }));
  };
  add(mgr->OnAdLoaded_RewardAd, &TipPanel::OnAdLoaded_RewardAd);
  add(mgr->OnAdFailedToLoad_RewardAd, &TipPanel::OnAdFailedToLoad_RewardAd);
  add(mgr->OnAdFailedToShow, &TipPanel::OnAdFailedToShow);
  add(mgr->OnAdClosed_RewardAd, &TipPanel::OnAdClosed_RewardAd);
  add(mgr->OnUserEarnedReward, &TipPanel::OnUserEarnedReward);
  // An ad that opens always ends in a closed report, so the request has its answer: the time-out
  // must not unlock the board under a long advertisement. The indicator stays until that report.
  add(mgr->OnAdOpening_RewardAd, &TipPanel::stopAdRequestTimeout);
}

void TipPanel::unsubscribe() {
  // The manager is persistent and may be destroyed before this dialog when the engine shuts down.
  if (subscriptions_->mgr)
    for (auto& [list, id] : subscriptions_->ids) list->removeListener(id);
  // The ids are cleared even when the manager is already gone, as the list pointers kept with them
  // must not be used after it.
  subscriptions_->ids.clear();
  subscriptions_->mgr = nullptr;
}

void TipPanel::showTipPanel() {
  click();
  GameData* data = GameData::getInstance();
  // Continue on the grid clears isLock while the board still slides in.
  if (data->isLock || PanelFade::transitionRunning()) return;
  data->isUILock = true;
  showOrHideTipPanel();
}

void TipPanel::showOrHideTipPanel() {
  if (!canShow) return;
  object().setActive(true);
  engine::Object* body = bg.get();
  if (!body) return;
  const engine::Vec3 at = body->transform().position();
  if (isShowed) {
    canShow = false;
    engine::Ref<TipPanel> self = this;
    engine::Tweens::move(body, {startX, at.y, at.z}, kSlideSeconds).setEase(engine::Ease::Linear).setOnComplete([self] {
      if (self) self->OnHideCompleted();
    });
    return;
  }
  engine::Ref<TipPanel> self = this;
  engine::Tweens::move(body, {openX(), at.y, at.z}, kSlideSeconds).setEase(engine::Ease::Linear).setOnComplete([self] {
    if (self) self->OnShowCompleted();
  });
  if (backdrop) backdrop->setActive(true);
  // The tween starts moving in a later step: this is still the resting place off screen.
  startX = body->transform().position().x;
  canShow = false;
  GameData::getInstance()->isLock = true;
  checkUI();
}

void TipPanel::OnShowCompleted() {
  isShowed = true;
  canShow = true;
}

void TipPanel::OnHideCompleted() {
  isShowed = false;
  canShow = true;
  if (backdrop) backdrop->setActive(false);
  if (engine::Object* retry = engine::find(sceneNames::kRetryButton))
    if (auto* button = retry->getComponent<engine::Button>()) button->setInteractable(true);
  startRoutine(waitaframe());
}

engine::Routine TipPanel::waitaframe() {
  co_await engine::endOfFrame();
  GameData* data = GameData::getInstance();
  data->isLock = false;
  data->isUILock = false;
}

void TipPanel::checkUI() {
  engine::Object* body = bg.get();
  engine::Object* yes = body ? body->findChild(sceneNames::kYesButton) : nullptr;
  engine::Object* no = body ? body->findChild(sceneNames::kNoButton) : nullptr;
  btnYes = yes ? yes->getComponent<engine::Button>() : nullptr;
  btnNo = no ? no->getComponent<engine::Button>() : nullptr;
}

// The slide is only started here, so showTip places its piece while the dialog is still moving
// out. isLock stays set until the slide has ended and waitaframe has run.
void TipPanel::yesHandler() {
  if (!isShowed) return;
  GameData* data = GameData::getInstance();
  data->isUILock = false;
  click();
  showOrHideTipPanel();
  if (data->tipRemain >= 1) showTip();
}

void TipPanel::noHandler() {
  GameData::getInstance()->isLock = true;
  click();
  showOrHideTipPanel();
}

void TipPanel::OnClick_AdForHint() {
  GameData* data = GameData::getInstance();
  if (data->isUILock) return;
  click();
  data->isUILock = true;
  OpenLoading();
  stopAdRequestTimeout();
  *timeoutRoutine_ = startRoutine(adRequestTimeout());
  if (const Tangram* board = boardController()) *requestedBoard_ = board->boardSerial();
  if (Pellor::AdMgr* mgr = Pellor::AdMgr::instance()) mgr->ShowRewardVideo();
}

engine::Routine TipPanel::adRequestTimeout() {
  co_await engine::secondsRealtime(kAdRequestTimeoutSeconds);
  // This routine is ending: forget it first, so that CloseLoading does not stop it while it runs.
  timeoutRoutine_->reset();
  // A missing manager and one that is not initialized give the same text in the log.
  const Pellor::AdMgr* mgr = subscriptions_->mgr.get();
  engine::logWarning(std::string("TipPanel: no answer to the rewarded advertisement request in 8 s (") +
                     (mgr && mgr->IsInit() ? "the ad network did not report" : "the ad network is not initialized") +
                     "); the waiting indicator closes and the pieces unlock");
  CloseLoading();
}

void TipPanel::stopAdRequestTimeout() {
  std::optional<engine::RoutineId>& running = *timeoutRoutine_;
  if (!running) return;
  stopRoutine(*running);
  running.reset();
}

void TipPanel::OpenLoading() {
  if (loading) loading->setActive(true);
}

// Calling this again does no harm: with no time-out running the stop returns at once, and the lock
// and indicator are simply set to the same state. One ad can bring several reports, such as a
// reward and a close.
void TipPanel::CloseLoading() {
  stopAdRequestTimeout();
  GameData::getInstance()->isUILock = false;
  if (loading) loading->setActive(false);
}

void TipPanel::OnAdLoaded_RewardAd() { CloseLoading(); }
void TipPanel::OnAdFailedToLoad_RewardAd() { CloseLoading(); }
void TipPanel::OnAdFailedToShow() { CloseLoading(); }
void TipPanel::OnAdClosed_RewardAd() { CloseLoading(); }

void TipPanel::OnUserEarnedReward() {
  CloseLoading();
  if (rewardMeetsItsBoard()) {
    showTip();
    return;
  }
  // The player watched the video for a piece: a Retry or the way back to the levels in the moment
  // between the ad closing and its reward must not take it away, nor may it land on (and win) a board
  // that is going away. It waits for the next board built for play.
  ++*heldRewards_;
  engine::log("TipPanel: the video's reward came after its board was cleared or left; held for the next board");
}

// Works in two passes. The first releases every misplaced piece with canplace off; the second
// walks the numbers upwards, puts the first piece not yet on its target there and releases it with
// canplace on. If the second pass finds nothing to place, the hint is counted at the end.
void TipPanel::showTip() {
  engine::Object* container = engine::find(sceneNames::kPieceContainer);
  engine::Object* board = engine::find(sceneNames::kBoard);
  engine::Object* placeRect = engine::find(sceneNames::kPlaceRect);
  GameData* data = GameData::getInstance();
  if (!container || !board || !placeRect) {
    engine::logWarning("TipPanel: no board to place a hint on");
    ++data->tipUsed;
    return;
  }

  // Pieces already on their own targets.
  std::vector<std::int32_t> correct;
  // The two lists may differ in length; the shorter one bounds the loop so that neither is read
  // past its end.
  const std::size_t count = std::min(data->tangramPositions.size(), data->currentStartPoses.size());
  for (std::size_t i = 0; i < count; ++i)
    if (samePoint(data->currentStartPoses[i], data->tangramPositions[i]))
      correct.push_back(static_cast<std::int32_t>(i));
  auto isCorrect = [&correct](std::int32_t i) { return std::find(correct.begin(), correct.end(), i) != correct.end(); };

  // Every other piece goes back to the tray through its own release handling.
  const std::vector<engine::Object*> pieces = livePieces(*container);
  for (engine::Object* piece : pieces) {
    const std::optional<std::int32_t> index = pieceIndex(*piece);
    if (!index) {
      engine::logWarning("TipPanel: piece object \"" + piece->name() + "\" has no index for a name; left alone");
      continue;
    }
    if (isCorrect(*index)) continue;
    if (auto* touch = piece->getComponent<TouchPoly>()) {
      // The flag must be set before release, which takes no argument to say whether the piece may
      // stay.
      touch->canplace = false;
      touch->release();
    }
  }

  // With 7 pieces and a hint held, the hint button goes off once tipUsed is 5, that is on the
  // sixth hint, because tipUsed is raised only after the piece is placed.
  const auto total = static_cast<std::int32_t>(pieces.size());
  for (std::int32_t b = 0; b < total; ++b) {
    if (data->tipUsed >= total) continue;
    const std::string name = std::to_string(b);
    auto it = std::find_if(pieces.begin(), pieces.end(), [&name](engine::Object* p) { return p->name() == name; });
    if (it == pieces.end()) continue;
    engine::Object* piece = *it;
    // The last hint the level allows: the control goes off, this hint still places its piece.
    if (data->tipRemain >= 1 && data->tipUsed >= total - 2)
      if (engine::Object* tip = engine::find(sceneNames::kHintButton))
        if (auto* button = tip->getComponent<engine::Button>()) button->setInteractable(false);
    if (isCorrect(b)) continue;
    auto* touch = piece->getComponent<TouchPoly>();
    // A piece without TouchPoly or without a stored target is passed over, and the next number is
    // tried.
    if (!touch || static_cast<std::size_t>(b) >= data->tangramPositions.size()) continue;

    correct.push_back(b);
    piece->transform().setLocalScale({1, 1, 1});
    // Fixed in place: no collider is left to pick it up by.
    if (engine::Object* colliders = piece->findChild(sceneNames::kColliders)) colliders->setActive(false);
    if (auto* trayBox = piece->getComponent<engine::BoxCollider>()) trayBox->setEnabled(false);
    const Vec2 target = data->tangramPositions[static_cast<std::size_t>(b)];
    const engine::Vec3 origin = board->transform().position();
    const float w = data->cheesBoardSize.x, h = data->cheesBoardSize.y;
    const auto gx = static_cast<float>(data->gridSizeX), gy = static_cast<float>(data->gridSizeY);
    // Turns grid units into world units, with the board's position as its middle. For origin.x =
    // 1, w = 6, gx = 12 and target.x = 3 the result is 1 - 3 + 3 * 6 / 12 = -0.5.
    placeRect->transform().setPosition(
        {origin.x - w * 0.5f + target.x * w / gx, origin.y - h * 0.5f + target.y * h / gy, origin.z});
    piece->transform().setPosition(placeRect->transform().position());
    // The grid position is read only after the piece has been moved, and canplace is set before
    // the release that ends the placing.
    touch->getCurrentGrid(*piece);
    touch->canplace = true;
    touch->release();
    ++data->tipUsed;
    return;
  }
  // Reached only when no piece was placed, since a placed one returns above; the two increments
  // never both run for one hint.
  ++data->tipUsed;
}

}  // namespace Quorvel_tangram

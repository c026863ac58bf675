// The hint dialog: slides in over the board, places one piece on its target, or one for a watched ad.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/copies_empty.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/signal.h"

namespace engine {
class Button;
class Object;
class Text;
}  // namespace engine

namespace Pellor {
class AdMgr;
}

namespace Quorvel_tangram {

/// The component on the hint dialog's object. Its child "bg" is the dialog's body, which waits off
/// screen and slides to world x = 0; under "bg" sit "lb_notip", "btnYes" and "btnNo". The scene binds
/// "btnTip" to showTipPanel, the dialog's buttons to yesHandler and noHandler, and the hint-for-an-ad
/// control to OnClick_AdForHint.
class TipPanel : public engine::Cloneable<TipPanel> {
 public:
  /// Length of the dialog's slides (linear).
  static constexpr float kSlideSeconds = 0.2f;
  /// A rewarded-ad request that hears nothing from the ad network for this long (unscaled) gives up:
  /// the waiting indicator closes and the pieces unlock. Without it a request that the ad manager
  /// drops (the network has not finished initializing) would lock the board for good.
  static constexpr double kAdRequestTimeoutSeconds = 8.0;
  /// The label is rewritten once every this many frames.
  static constexpr std::int32_t kRefreshFrames = 21;

  engine::Ref<engine::Object> loading;  ///< waiting indicator while a rewarded ad is fetched; set in the scene
  engine::Ref<engine::Object>
      backdrop;                    ///< dims the screen from the slide in to the end of the slide out; set in the scene
  bool canTick = true;             ///< label refresh enabled
  engine::Ref<engine::Object> bg;  ///< the dialog's body, the child "bg"; the slides move it
  std::int32_t n = 0;              ///< frame counter of the label refresh
  bool isShowed = false;           ///< slid in and open
  bool canShow = true;             ///< no slide is running
  engine::Ref<engine::Text> lb_notip;  ///< the hint-count label inside "bg"/"lb_notip"
  engine::Ref<engine::Button> btnYes;  ///< confirm, "bg"/"btnYes"
  engine::Ref<engine::Button> btnNo;   ///< cancel, "bg"/"btnNo"
  float startX = 0;                    ///< world x of bg when it last began to slide in

  /// Finds bg; subscribes to the ad manager's rewarded-ad callbacks.
  void start() override;
  /// Finds lb_notip; label refresh on.
  void onEnable() override;
  /// Label refresh every kRefreshFrames-th frame; a held video reward goes onto a board ready for it.
  void update() override;
  /// While the label's text differs from what the next refresh writes, or a held reward can be placed.
  bool needsFrames() const override;
  /// The engine stops this component's routines now, the request's time-out among them.
  void onDisable() override { timeoutRoutine_->reset(); }
  /// Unsubscribes from the ad manager (if it still lives).
  void onDestroy() override;

  /// "btnTip": click, then open the dialog unless a screen transition or the dialog holds the lock.
  void showTipPanel();
  /// World x of the body's open place (its anchored place; 0 when it has no anchors).
  float openX() const;
  /// Slides the dialog in, or out when it is open; nothing while a slide runs.
  void showOrHideTipPanel();
  /// Confirm: close the dialog and, when a hint is held, place a piece.
  void yesHandler();
  /// Cancel: close the dialog.
  void noHandler();
  /// Hint for an ad: show the waiting indicator and ask for a rewarded ad (nothing while the board is
  /// locked by the dialog or another request).
  void OnClick_AdForHint();
  void OpenLoading();
  /// Unlocks the pieces and hides the waiting indicator (and ends the request's time-out).
  void CloseLoading();
  /// Places the lowest-numbered piece that is not on its target, after sending every misplaced piece
  /// back to the tray. Counts the hint in tipUsed whether or not a piece was placed.
  void showTip();
  void OnShowCompleted();
  void OnHideCompleted();
  /// Fetches btnYes and btnNo.
  void checkUI();

  /// The ad manager's rewarded-ad callbacks.
  void OnAdLoaded_RewardAd();
  void OnAdFailedToLoad_RewardAd();
  void OnAdFailedToShow();
  void OnAdClosed_RewardAd();
  /// Unlocks, then places a piece (whatever tipRemain holds) on the board the video was asked for. A
  /// reward that comes while that board is cleared, or after it was left or won, places nothing there:
  /// it is held, and placed on the next board built for play (rewardsHeld()).
  void OnUserEarnedReward();
  /// Video rewards that came too late for their board and wait for the next one.
  std::int32_t rewardsHeld() const { return *heldRewards_; }

  /// True while a rewarded-ad request waits for its first word from the ad network (tests, dumps).
  bool isWaitingForAd() const { return timeoutRoutine_->has_value(); }

 private:
  /// What the refresh writes: the hints left, or the no-hint text.
  static std::string labelText();
  engine::Routine waitaframe();
  engine::Routine adRequestTimeout();
  void stopAdRequestTimeout();
  void subscribe();
  void unsubscribe();
  /// The board's serial when this request's video was asked for still matches, and it can take a piece.
  bool rewardMeetsItsBoard() const;
  /// A board built for play and left to the player: no clear, no win, no transition, no dialog.
  static bool boardReadyForHeldReward();

  /// The listeners this dialog added to the ad manager's lists. A copy subscribes on its own start.
  struct AdSubscriptions {
    engine::Ref<Pellor::AdMgr> mgr;
    std::vector<std::pair<engine::Signal<>*, engine::Signal<>::Id>> ids;
  };
  engine::CopiesEmpty<AdSubscriptions> subscriptions_;
  /// The running request's time-out; a copy runs none.
  engine::CopiesEmpty<std::optional<engine::RoutineId>> timeoutRoutine_;
  /// The board's serial (Tangram::boardSerial) when the last video was asked for.
  engine::CopiesEmpty<std::optional<std::uint32_t>> requestedBoard_;
  engine::CopiesEmpty<std::int32_t> heldRewards_;
};

/// The dialog's text for a held count: the "tipRemain" text and the count on its last line, one space
/// between them (a table's text cannot end in a space: its lines are trimmed).
std::string hintCountText(const std::string& tipRemainText, std::int32_t count);

}  // namespace Quorvel_tangram

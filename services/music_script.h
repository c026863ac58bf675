// The persistent sound object's component: plays clips and bounds one-shot sources; hosts countdown and back key.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/process_reset.h"
#include "engine/routine.h"
#include "services/ad_countdown.h"
#include "services/game_time_grid.h"

namespace engine {
class SoundSource;
}

namespace Quorvel_tangram {

/// Lives on the start-up scene's object "music", which it keeps across scene loads. Plays the clips
/// of the application manager and destroys the oldest one-shot sources when there are too many. As the
/// one object that lives as long as the process, it also drives the interstitial cool-down (AdCountdown)
/// and reads the back key in every scene (routeBackKey).
class musicScript : public engine::Component {
 public:
  /// One-shot sources beyond this many trigger a recycle.
  static constexpr int kMaxOneShots = 30;
  /// Sources a recycle destroys, oldest first.
  static constexpr int kRecycleCount = 15;
  /// Seconds of game time between two recycle checks.
  static constexpr double kRecycleInterval = 0.1;

  /// The first start has run in this process.
  static inline bool loaded = false;
  /// Interstitial cool-down in seconds; set to 30 by the application manager, lowered here.
  static inline std::int32_t nTick = 0;
  /// One-shot sources made by PlayAudioClip, oldest first.
  std::vector<engine::Ref<engine::SoundSource>> asgroups;

  /// Plays clip on this object: a looping clip reuses the first live source of the same clip name
  /// (restarting it); otherwise a new source (distance 1 to 50, linear roll-off) is added and played,
  /// and a one-shot one is remembered in asgroups. Returns the source, or nullptr for no clip.
  engine::SoundSource* PlayAudioClip(const engine::AudioClipPtr& clip, bool isloop);
  /// The bounding routine: on the 0.1 s grid of game time counted from the first start, a check
  /// that finds more than 30 one-shot sources destroys the oldest 15. It runs while there are more
  /// than 30 and ends when there are not; PlayAudioClip starts it again when they exceed 30, so an
  /// idle game has no timer firing ten times a second. The checks fall on the same instants as an
  /// endless 0.1 s loop's would.
  engine::Routine recycle();

  void start() override;
  /// Each frame: the countdown catches up with a value set from outside, then the back key's route.
  void update() override;
  void onEnable() override;
  void onDisable() override;
  /// While nTick holds a value written from outside that the countdown has not taken up yet.
  bool needsFrames() const override;

  /// Forgets the first start and the counter (a fresh process state for tests).
  static void resetForTests();
  /// A fresh process state for tests runs resetForTests (a new class-wide field is reset there).
  static inline const bool resetRegistered = engine::ProcessReset::add("musicScript", &musicScript::resetForTests);

 private:
  void startRecycleIfNeeded();

  bool runsRoutines_ = false;  ///< this is the instance whose first start ran
  bool recycling_ = false;     ///< the recycle routine is waiting for its next check
  GameTimeGrid grid_;          ///< from the first start
  AdCountdown countdown_{&nTick};
};

}  // namespace Quorvel_tangram

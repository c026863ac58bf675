// The persistent sound object's component: plays clips, bounds one-shot sources, counts down, back key.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"

namespace engine {
class SoundSource;
}

namespace Quorvel_tangram {

/// Lives on the start-up scene's object "music", which it keeps across scene loads. Plays the clips
/// of the application manager, destroys the oldest one-shot sources when there are too many,
/// counts the interstitial cool-down down each second, and handles the back key in every scene.
class musicScript : public engine::Component {
 public:
  /// One-shot sources beyond this many trigger a recycle.
  static constexpr int kMaxOneShots = 30;
  /// Sources a recycle destroys, oldest first.
  static constexpr int kRecycleCount = 15;
  /// Seconds of game time between two recycle checks.
  static constexpr double kRecycleInterval = 0.1;
  /// Seconds of game time between two countdown steps.
  static constexpr double kTickInterval = 1.0;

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
  /// The countdown: on each point of the 1 s grid of game time (from the first start) after nTick was
  /// set, nTick goes down by one until 0. An idle game has no timer firing every second: the routine
  /// runs only while nTick is above 0 and wakes once, when it reaches 0; every frame in between brings
  /// nTick up to date first (update), so a reader in any frame sees the once-a-second value.
  engine::Routine tick();

  void start() override;
  void update() override;
  void onEnable() override;
  void onDisable() override;
  /// While nTick holds a value written from outside that the countdown has not taken up yet.
  bool needsFrames() const override;

  /// Forgets the first start and the counter (a fresh process state for tests).
  static void resetForTests();

 private:
  /// Seconds of game time to the next point of a grid of this interval, counted from the first start.
  double secondsToNext(double interval) const;
  void startRecycleIfNeeded();
  /// Grid points of this interval passed since the first start.
  long gridPoint(double interval) const;
  /// Brings nTick up to date with the grid points passed; a value written from outside restarts the count.
  void syncCountdown();
  /// Syncs, and starts (or restarts, after an outside write) the routine that wakes when nTick reaches 0.
  void startCountdownIfNeeded();

  bool runsRoutines_ = false;  ///< this is the instance whose first start ran
  bool recycling_ = false;     ///< the recycle routine is waiting for its next check
  bool ticking_ = false;       ///< the countdown routine runs
  engine::RoutineId tickRoutine_ = 0;
  std::int32_t shown_ = 0;      ///< nTick as this component last wrote or saw it (-1: count again)
  std::int32_t countFrom_ = 0;  ///< nTick when the count began
  long countSince_ = 0;         ///< the 1 s grid point at which it began
  double origin_ = 0.0;         ///< game time of the first start
};

}  // namespace Quorvel_tangram

// Game time of the current Engine: scaled and unscaled frame times, the time scale, fixed steps.
#pragma once

namespace engine {

/// Static accessors to the current Engine's clock (all in seconds).
struct Time {
  /// Scaled duration of this frame (of this fixed step inside fixedUpdate).
  static float deltaTime();
  /// Frame duration ignoring the time scale.
  static float unscaledDeltaTime();
  /// Scaled time since the engine started (at the start of this frame).
  static float time();
  /// Seconds since the engine started, ignoring the time scale.
  static float unscaledTime();
  /// Multiplier of game time (0 pauses scaled time; unscaled routines and tweens still run).
  static float timeScale();
  /// Sets the factor on scaled time (0 pauses scaled tweens, waits and fixed steps).
  static void setTimeScale(float scale);
  /// Length of one fixed step (0.02 s by default).
  static float fixedDeltaTime();
  /// Sets the seconds of one fixed step.
  static void setFixedDeltaTime(float dt);
  /// Frames stepped so far (1 during the first frame).
  static long frameCount();
};

}  // namespace engine

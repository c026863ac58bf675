// The engine object: owns scenes, clock, routines, tweens, input queue, audio; steps one frame at a time.
#pragma once

#include <memory>
#include <string>

#include "engine/input.h"
#include "engine/screen_layout.h"

namespace engine {

class Audio;
struct EngineState;

/// Settings of a new Engine.
struct EngineOptions {
  /// Seconds of one fixed update step.
  float fixedDeltaTime = 0.02f;
  /// Window (or off-screen frame) width in pixels.
  int windowWidth = 540;
  /// Window (or off-screen frame) height in pixels.
  int windowHeight = 960;
  /// Window pixels per millimetre of the player's screen, when the host knows it (a page: its CSS pixels);
  /// 0: unknown, the window then counts as a 6-inch phone of its own shape (see Input::pixelsPerMillimetre).
  float pixelsPerMillimetre = 0;
  /// Longest frame time fed to the simulation (keeps a stall from running hundreds of fixed steps).
  float maximumDeltaTime = 1.0f / 3.0f;
};

/// The frame driver. Exactly one Engine is current: the last one constructed that still lives;
/// the free functions and static accessors (find, Scenes, Time, Camera::main, Tweens...) use it.
/// A new Engine starts from a clean state.
///
/// step(dt) runs one frame in this order:
/// dt beyond maximumDeltaTime is dropped as a stall, except the part the previous frame allowed the
/// loop to sleep (idleSeconds() then): the clocks advance through that part, the frame sees the rest.
///   1. deliver queued input (pointer events to handlers, back key) and run the main-thread queue
///   2. start() of components not started yet (tree order)
///   3. fixedUpdate, as many fixed steps as the accumulated scaled time allows
///   4. update (tree order: parents before children, components in add order)
///   5. routines waiting for the next frame or for seconds
///   6. tweens
///   7. lateUpdate
///   8. routines waiting for the end of the frame
///   9. deferred destroys (children first; onDisable, onDestroy; handles then read gone)
///  10. scene loads asked for during the frame, and background loads that are due
/// Nothing sleeps and nothing is drawn: the backend draws after step when needsRedraw().
class Engine {
 public:
  /// Makes this the current engine; one exists at a time.
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The current engine (aborts with a log line when there is none).
  static Engine& current();
  /// Whether an engine exists (current() would succeed).
  static bool hasCurrent();

  /// Runs one frame of dt seconds (unscaled).
  void step(float dt);
  /// True while step() runs.
  bool inFrame() const;

  /// Queues input for the start of the next frame.
  void queuePointer(const PointerEvent& event);
  /// Queues a key (the back key) for the next frame, like the window's events.
  void queueKey(Key key);

  /// Window size in pixels: the canvases take its shape and lay themselves out again at once.
  void setWindowSize(int width, int height);
  /// Window pixels per millimetre of the player's screen; 0 or less: unknown (see EngineOptions).
  void setPixelsPerMillimetre(float pixels);
  /// The window's safe-area insets in window pixels (negative or non-finite values count as 0); the
  /// rectangles that keep clear of them are laid out again at once.
  void setSafeInsets(SafeInsets insets);
  /// The window's safe-area insets in window pixels.
  SafeInsets safeInsets() const;
  /// Window width in pixels.
  int windowWidth() const;
  /// Window height in pixels.
  int windowHeight() const;

  /// True when something visible changed since clearRedraw(); a new engine starts dirty.
  bool needsRedraw() const;
  /// Forgets the pending redraw once a frame was drawn.
  void clearRedraw();
  /// Asks for a redraw: something visible changed.
  void markRedraw();

  /// How long the frame loop may sleep without missing anything: 0 while input, loads, destroys or
  /// main-thread actions are pending, the pointer is held, a tween runs, a routine waits for a frame,
  /// a component waits for its start or answers Component::needsFrames(); otherwise the time to the
  /// nearest timed routine wake-up or to the audio device's (Audio::idleSeconds; infinity when there is
  /// none). Nothing visible can change before
  /// then without input or a main-thread action, so the loop sleeps until one of those or the time.
  /// A step after such a sleep moves the clocks through it whole (up to that time), however long.
  double idleSeconds() const;

  /// The audio device (a silent one unless replaced).
  Audio& audio();
  /// Replaces the audio device (nullptr: the silent one).
  void setAudio(std::unique_ptr<Audio> audio);

  /// Internal state shared by the engine's own files.
  EngineState& state() { return *state_; }

 private:
  std::unique_ptr<EngineState> state_;
  Engine* previous_ = nullptr;
};

/// Asks the current engine (if any) for a redraw.
void markRedraw();

}  // namespace engine

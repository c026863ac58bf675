// One game session, built the same way by every host: the desktop's loop and the page's frames only drive it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/driver/script_driver.h"
#include "app/window_frame.h"
#include "app/wiring/game_hooks.h"

namespace Quorvel_tangram::app {

class AudioStartup;

/// What a host tells the session about itself. Everything the game needs beyond this, the session builds.
struct SessionOptions {
  /// How the session sounds.
  enum class Audio {
    /// The engine's silent device (headless runs: no sound card, and nobody to hear it).
    Silent,
    /// The device opens on a worker beside the first frames; the engine holds a stand-in until then.
    Deferred,
    /// The device opens before the first frame (a host with no threads to open it beside).
    Immediate,
  };

  /// The window's (or the headless frame's) size in pixels.
  int width = 540;
  int height = 960;
  /// No window: frames are drawn into memory, for scripts, autoplay and tests.
  bool headless = false;
  /// The window draws with SDL's software renderer instead of OpenGL.
  bool softwareRenderer = false;
  /// The window shows black at once, with the game's icon, before anything else loads (a desktop window,
  /// which would otherwise stay unpainted through the start-up).
  bool blankFirstFrame = false;
  Audio audio = Audio::Silent;
  /// The scene loaded first; empty: the game's own first scene.
  std::string firstScene;
  /// Game time is stepped by a script or autoplay, not the wall clock: the outside services follow it.
  bool steppedTime = false;
  /// The host can run threads; without them the ad network's reports come through the host's frames.
  bool threads = true;
  /// Where progress and settings are stored.
  std::filesystem::path dataDir;
  /// Open the store on a worker beside the window's start-up (the first reader waits for it).
  bool openDataInBackground = false;
  /// The host copies the data folder whole to outside storage after each write: a rollback journal,
  /// so that the database file alone holds every commit.
  bool dataCopiedWhole = false;
  /// Opens a store link; empty: links are only logged and recorded.
  std::function<bool(const std::string& url)> urlOpener;
  /// Where F12 saves the window's frame.
  std::filesystem::path screenshotDir;
};

/// The engine, the display and drawer, the game's wiring and hooks, the first scene, the ads, and the two
/// ways frames are driven (the real-time window frame and the scripted driver). Both hosts create it, so
/// the presses and the back key take the same path everywhere.
class GameSession {
 public:
  /// Builds the session and asks for the first scene (it loads in the first frame). Returns null with the
  /// reason in `error` when there is nothing to draw on or no such first scene.
  static std::unique_ptr<GameSession> create(const SessionOptions& options, std::string& error);
  /// Tears the game down, then lets the outside services stop (their threads end while the log exists).
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  engine::Engine& engine() { return *engine_; }
  engine::sdl::Display& display() { return *display_; }
  engine::sdl::Drawer& drawer() { return *drawer_; }
  const GameHooks& hooks() const { return hooks_; }

  /// The real-time frame of a window or page (input from SDL, the wall clock).
  WindowFrame& windowFrame() { return *windowFrame_; }
  /// The scripted driver (fixed 1/60 s frames, input as a player's).
  ScriptDriver& scriptDriver() { return *scriptDriver_; }

  /// The back key, from whatever the host calls it (a key, the browser's back button, a script): what
  /// lies over the game (a full-screen ad) takes it first; otherwise the game gets it in the next frame.
  void backKey();

  /// Opens level `level` of `difficulty` on the game screen (the scene starts in the next frame) and
  /// starts the ads, which the main menu would have started on the way. False when the build has no game.
  bool openLevel(int difficulty, int level);
  /// Solves every level of `difficulty` (or only `level`) through the input path; the exit code.
  std::optional<int> autoplay(int difficulty, std::optional<int> level);
  /// From here on the player's window runs on the wall clock, and so do the outside services.
  void goLive();

  /// What a confirmed quit does; by default the window closes as its close button would.
  void setQuitAction(std::function<void()> quit);
  /// After a quit the host could not carry out: the question closes and may be asked again.
  void stayAfterQuit();

  /// The state dump (as a script's `dump` writes it) of this moment.
  void dump(nlohmann::json& out) const;

 private:
  GameSession() = default;
  bool build(const SessionOptions& options, std::string& error);

  GameHooks& hooks_ = gameHooks();
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::sdl::Display> display_;
  std::unique_ptr<AudioStartup> audioStartup_;
  std::unique_ptr<engine::sdl::Drawer> drawer_;
  std::unique_ptr<WindowFrame> windowFrame_;
  std::unique_ptr<ScriptDriver> scriptDriver_;
};

}  // namespace Quorvel_tangram::app

// What the game plugs into the executable: its scenes, the first scene, level opening and autoplay.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/pointer_gate.h"
#include "engine/sdl/sdl_overlay.h"

namespace Quorvel_tangram::app {

/// Filled by wireGame() before the first scene loads.
struct GameHooks {
  /// Scene loaded first when --scene is not given.
  std::string firstScene;
  /// --level D L: called after the first scene loaded, between frames.
  std::function<void(int difficulty, int level)> openLevel;
  /// --autoplay D [L]: runs to the end and returns the exit code (0 when every level was solved).
  std::function<int(int difficulty, std::optional<int> level)> autoplay;
  /// The script's `solve`: solves the level on the board through the input path; returns why it could
  /// not, or "" when it was solved.
  std::function<std::string()> solveLevel;
  /// Drawn over the whole window after the scene (the simulated ad display).
  engine::sdl::Overlay overlay;
  /// Sees every press first, in the window and in scripts; a press it takes never reaches the game.
  PointerGate::Filter pressFilter;
  /// Sees the back key first, in the window and in scripts; a key it takes never reaches the game.
  BackKeyFilter backKeyFilter;
  /// What a confirmed quit does; wireGame() makes it close the window. A host that leaves differently (the
  /// page goes back in the browser's history) replaces it.
  std::function<void()> quit;
  /// After a quit the host could not carry out: closes the quit question, which may be asked again.
  std::function<void()> stayAfterQuit;
  /// Run once after the game stopped and before the log closes (e.g. to stop the ad network's threads).
  std::function<void()> shutdown;
  /// Scripted and autoplayed runs step game time without sleeping: makes the outside services that keep
  /// time of their own (the simulated ad network) follow that stepped time, and fills stepTime.
  std::function<void()> useSteppedTime;
  /// Set by useSteppedTime: the driver calls it before every frame it steps, with the frame's dt, and
  /// the services' reports that fall due in that time reach the frame.
  std::function<void(float dt)> stepTime;
  /// A script that hands the window to the player: the services go back to the wall clock, stepTime is
  /// cleared.
  std::function<void()> useRealTime;
};

/// The hooks of this process.
GameHooks& gameHooks();

/// Registers every scene builder and dump section of the game and fills gameHooks(). Call once, after
/// the Engine exists.
void wireGame();

}  // namespace Quorvel_tangram::app

// The device's back key for every scene, read once a frame by the persistent sound object.
#pragma once

namespace Quorvel_tangram {

/// When the back key went down this frame (and no platform screen over the game takes it): sets the
/// game-time scale to 1 and logs the active scene's name; then on "Game" stops the tracked effects and
/// loads "LevelMenu" alone, on "LevelMenu" stops them and loads "MainMenu" alone, and on "MainMenu"
/// sends the exit message to the object "PanelFade" (when there is one). Other scenes: nothing more.
void routeBackKey();

}  // namespace Quorvel_tangram

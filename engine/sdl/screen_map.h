// World and overlay-canvas points to window pixels, the one mapping shared by drawing, dumps and scripts.
#pragma once

#include <optional>

#include "engine/math.h"

namespace engine {
class Camera;
class Object;
}  // namespace engine

namespace engine::sdl {

/// The mapping of one frame: every point goes through the camera "gameCam", as the engine's picking
/// does, so what is drawn is what is pressed; overlay canvases differ only in being drawn last.
/// Without a camera, the reference canvas is centred on the world origin.
struct ScreenMap {
  const Camera* camera = nullptr;
  Rect viewport;           ///< letterboxed reference frame in window pixels (x, y top-left)
  float overlayScale = 0;  ///< window pixels per reference pixel

  /// The mapping for the current Engine and a window of w x h pixels.
  static ScreenMap forWindow(int width, int height);

  /// A point to window pixels (y down). overlay is kept for callers that know it; it does not change
  /// the mapping today.
  Vec2 toScreen(Vec3 p, bool overlay = false) const;
  /// Window pixels per world unit.
  float pixelsPerUnit(bool overlay = false) const;
};

/// True when the object lies under an overlay canvas (drawn over everything, camera ignored).
bool inOverlayCanvas(const Object& object);

/// The object's rectangle on screen (x, y top-left; window pixels): its RectTransform when it has one,
/// else the union of its renderers' world bounds. Nothing when it has neither.
std::optional<Rect> screenRect(const Object& object, const ScreenMap& map);

}  // namespace engine::sdl

// World and overlay-canvas points to window pixels, the one mapping shared by drawing, dumps and scripts.
#pragma once

#include <optional>

#include "engine/math.h"

namespace engine {
class Camera;
class Object;
}  // namespace engine

namespace engine::sdl {

/// The mapping of one frame: world points through the camera "gameCam" (or, without a camera, the
/// reference canvas centred on the world origin), overlay-canvas points through the letterbox alone.
struct ScreenMap {
  const Camera* camera = nullptr;
  Rect viewport;           ///< letterboxed reference frame in window pixels (x, y top-left)
  float overlayScale = 0;  ///< window pixels per reference pixel

  /// The mapping for the current Engine and a window of w x h pixels.
  static ScreenMap forWindow(int width, int height);

  /// A point to window pixels (y down).
  Vec2 toScreen(Vec3 p, bool overlay) const;
  /// Window pixels per world unit.
  float pixelsPerUnit(bool overlay) const;
};

/// True when the object lies under an overlay canvas (drawn over everything, camera ignored).
bool inOverlayCanvas(const Object& object);

/// The object's rectangle on screen (x, y top-left; window pixels): its RectTransform when it has one,
/// else the union of its renderers' world bounds. Nothing when it has neither.
std::optional<Rect> screenRect(const Object& object, const ScreenMap& map);

}  // namespace engine::sdl

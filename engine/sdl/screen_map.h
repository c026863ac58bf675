// World points to window pixels, the one mapping shared by drawing, dumps and scripts.
#pragma once

#include <optional>

#include "engine/camera.h"
#include "engine/math.h"

namespace engine {
class Object;
}  // namespace engine

namespace engine::sdl {

/// The mapping of one frame: the engine's own camera mapping (the camera "gameCam", or the default
/// centred one when the scene has none), exactly as picking uses it, so what is drawn is what is
/// pressed. Overlay canvases differ only in being drawn last.
struct ScreenMap {
  const Camera* camera = nullptr;  ///< the camera in use, or null for the default mapping
  CameraMapping mapping;           ///< position, size and the reference frame's place
  Rect viewport;                   ///< the reference frame in window pixels (x, y top-left)

  /// The mapping for the current Engine and a window of width x height pixels.
  static ScreenMap forWindow(int width, int height);

  /// A point to window pixels (y down).
  Vec2 toScreen(Vec3 p) const;
  /// Window pixels per world unit.
  float pixelsPerUnit() const;
};

/// True when the object lies under an overlay canvas (drawn over everything).
bool inOverlayCanvas(const Object& object);

/// The object's rectangle on screen (x, y top-left; window pixels): its RectTransform when it has one,
/// else the union of its enabled renderers' world bounds. Nothing when it has neither.
std::optional<Rect> screenRect(const Object& object, const ScreenMap& map);

}  // namespace engine::sdl

// The orthographic camera: looks along +z; the 1080x1920 reference frame (turned on a landscape window)
// fills the window's narrow side and the window shows more of the world along its long side.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

/// Reference frame of the layout: portrait 1080 x 1920 pixels; 192 reference pixels per world unit.
inline constexpr float kReferenceWidth = 1080.0f;
/// Height of the portrait reference canvas in pixels.
inline constexpr float kReferenceHeight = 1920.0f;
/// Reference pixels per world unit: 1920 pixels show 10 units.
inline constexpr float kReferencePixelsPerUnit = 192.0f;

/// The world/screen mapping of one camera, or the default one (at (0, 0, -10), size 5) when the scene
/// has no camera, so input and drawing agree even then.
struct CameraMapping {
  /// The camera's world position; it looks along +z.
  Vec3 position{0, 0, -10};
  /// Half the reference frame's long side in world units (5: 1920 reference pixels show 10 units).
  float orthographicSize = 5;
  /// The reference frame in window pixels (x, y top-left): centred, filling the window's narrow side,
  /// 1080 x 1920 on a portrait window and 1920 x 1080 on a landscape one, so a reference pixel has one
  /// size on a screen whichever way it is turned; the window around it shows more of the world.
  Rect viewport;
  /// Window pixels per world unit: the frame's long side shows 2 * orthographicSize units.
  float pixelsPerUnit() const;
  /// World point to window pixels (x right, y down); z becomes the distance in front of the camera.
  Vec3 worldToScreen(Vec3 world) const;
  /// Window pixels to the world point; the input's z is the distance in front of the camera.
  Vec3 screenToWorld(Vec3 screen) const;
  /// The mapping of Camera::main(), or the default one, for the current window.
  static CameraMapping current();
};

/// Screen coordinates are window pixels with the origin at the top-left and y pointing down
/// (as pointer events arrive). Screen z is the distance along +z from the camera.
class Camera : public Cloneable<Camera> {
 public:
  /// Half the reference frame's long side in world units (5 shows 10 units over 1920 reference pixels).
  float orthographicSize() const { return orthoSize_; }
  /// Sets half the reference frame's long side in world units (marks a redraw).
  void setOrthographicSize(float s);
  /// Colour behind everything.
  Color backgroundColor() const { return background_; }
  /// Sets the colour drawn where nothing else is (marks a redraw).
  void setBackgroundColor(Color c);

  /// The reference frame in window pixels (x, y = top-left corner); see CameraMapping::viewport.
  Rect viewport() const;
  /// Window pixels per world unit.
  float pixelsPerUnit() const;
  /// World → screen (x, y window pixels, z = world z − camera z).
  Vec3 worldToScreenPoint(Vec3 world) const;
  /// Screen → world; screen z is the depth in front of the camera.
  Vec3 screenToWorldPoint(Vec3 screen) const;
  /// The world rectangle the whole window shows (x, y = bottom-left).
  Rect worldView() const;

  /// A camera change changes everything drawn.
  std::optional<bool> onScreen() const override { return true; }
  /// This camera's mapping for the current window.
  CameraMapping mapping() const;

  /// The camera of the object "gameCam" when present, else the first camera found, else nullptr.
  static Camera* main();

 private:
  float orthoSize_ = 5.0f;
  Color background_ = Color::black();
};

/// The reference frame inside a window (x, y top-left, pixels): 1080 x 1920, turned to 1920 x 1080 on a
/// landscape window, scaled to fit the window and centred.
Rect referenceFrame(int windowWidth, int windowHeight);

}  // namespace engine

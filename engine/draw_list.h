// The draw list: what a backend draws this frame, back to front, and a null backend for tests.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/transform.h"

namespace engine {

class Object;
class Component;

/// One thing to draw. The component is one of MeshRenderer, SpriteRenderer, Image, Text.
struct DrawItem {
  /// What draws the item.
  enum class Kind { Mesh, Sprite, Image, Text };
  /// Which of the four drawers handles it.
  Kind kind;
  /// The object whose transform places it.
  const Object* object;
  /// The renderer or widget component that holds its look.
  const Component* component;
  Affine localToWorld;  ///< the object's world map (mesh/sprite/rect units → world)
  float z;              ///< world z of the object (larger is further away)
  bool overlay;         ///< part of an overlay canvas
};

/// Fills out with every drawable of every loaded scene: active objects, enabled components. World
/// renderers and world-canvas widgets come first, sorted back to front by z (ties keep tree order),
/// then overlay canvases' widgets in tree order.
void collectDrawList(std::vector<DrawItem>& out);

/// A backend that draws nothing and counts what it was given.
class NullRenderer {
 public:
  /// Collects the draw list when the engine asks for a redraw, then clears the request.
  /// Returns whether it drew.
  bool drawIfNeeded();
  int framesDrawn() const { return frames_; }
  const std::vector<DrawItem>& lastItems() const { return items_; }

 private:
  int frames_ = 0;
  std::vector<DrawItem> items_;
};

}  // namespace engine

// A pulsing-opacity effect for a sprite: opacity swings between about 0.3 and 0.7 on the fixed step.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class SpriteRenderer;
}

namespace Quorvel_tangram::tessivo {

/// Sits on an object with a sprite renderer; changes the sprite's opacity by spd every fixed step.
class flashRed : public engine::Cloneable<flashRed> {
 public:
  void start() override;
  void fixedUpdate() override;
  /// The pulse needs every frame while its sprite shows.
  bool needsFrames() const override;
  /// The opacity step (starts downwards).
  float speed() const { return spd; }

 private:
  engine::Ref<engine::SpriteRenderer> sp;
  float spd = -0.01f;
};

}  // namespace Quorvel_tangram::tessivo

// Building blocks of the menu scenes: sound switches, the padlock picture, press blockers, overlays.
#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/texture.h"

namespace engine {
class Object;
class Image;
class Toggle;
}  // namespace engine

namespace Quorvel_tangram::scenes {

/// Shows a sound toggle as a switch. The toggle is on when the sound is muted, so the switch reads
/// "off" then (knob left, grey track) and "on" otherwise (knob right, green track).
class SoundSwitchView : public engine::Cloneable<SoundSwitchView> {
 public:
  engine::Ref<engine::Image> track;  ///< the toggle's own image
  engine::Ref<engine::Object> knob;  ///< the moving knob
  void awake() override;
  void onDestroy() override;
  /// Puts knob and colours to the toggle's state.
  void show(bool muted);

 private:
  engine::Ref<engine::Toggle> toggle_;
  std::uint64_t subscription_ = 0;
};

/// A sound toggle named name at pos, with its caption (localized key) above it.
engine::Object* soundSwitch(const std::string& name, engine::Object* parent, engine::Vec3 pos, const std::string& key);

/// A plain-colour rectangle that swallows presses (a button with no listener), so the widgets
/// drawn under it cannot be pressed through it.
engine::Object* blocker(const std::string& name, engine::Object* parent, engine::Vec2 size, engine::Vec3 pos,
                        engine::Color color);

/// An overlay canvas (drawn over the world, sortingOrder order) stretched over the whole window.
engine::Object* overlayCanvas(const std::string& name, engine::Object* parent, int order);

/// A white padlock on a transparent ground, made once.
engine::TexturePtr padlockTexture();

}  // namespace Quorvel_tangram::scenes

// The menu scenes' building blocks: the sound switch view, blockers, overlay canvases, the padlock.
#include "scenes/menu_parts.h"

#include <cmath>

#include "engine/object.h"
#include "engine/widgets.h"
#include "scenes/scene_parts.h"

namespace Quorvel_tangram::scenes {

namespace {

// Supplies the menu scenes' shared widgets and draws the padlock picture in memory. A sound switch
// is a Toggle on a coloured track, with a SoundSwitchView that listens to it and moves the knob;
// the view holds no state of its own about being muted, it just redraws from the value it is
// given.
constexpr engine::Color kSwitchOn{0.30f, 0.70f, 0.40f, 1};
constexpr engine::Color kSwitchOff{0.33f, 0.38f, 0.47f, 1};
constexpr float kSwitchWidth = 200;
constexpr float kSwitchHeight = 100;
constexpr float kKnob = 80;

}  // namespace

// Finds the toggle and track on its own object, so it belongs on the object that carries both.
// After subscribing it draws the current state at once, without waiting for a first change.
void SoundSwitchView::awake() {
  toggle_ = object().getComponent<engine::Toggle>();
  track = object().getComponent<engine::Image>();
  engine::Ref<SoundSwitchView> self = this;
  if (toggle_) {
    subscription_ = toggle_->onValueChanged.addListener([self](bool on) {
      if (self) self->show(on);
    });
    show(toggle_->isOn());
  }
}

// Uses the id kept from awake, so only this view's listener goes and others on the same toggle
// stay.
void SoundSwitchView::onDestroy() {
  if (toggle_) toggle_->onValueChanged.removeListener(subscription_);
}

void SoundSwitchView::show(bool muted) {
  if (track) track->setColor(muted ? kSwitchOff : kSwitchOn);
  // The knob's distance from the centre: (200 - 80) / 2 - 10 = 50. Its outer edge then lies at 50
  // + 40 = 90, leaving 10 of track at the end, the same margin as above and below.
  const float x = (kSwitchWidth - kKnob) / 2 - 10;
  if (knob) knob->transform().setLocalPosition({muted ? -x : x, 0, 0});
}

engine::Object* soundSwitch(const std::string& name, engine::Object* parent, engine::Vec3 pos, const std::string& key) {
  // The caption is a sibling of the switch, not a child, so its position is worked out from pos.
  label(name + "Label", parent, {420, 70}, {pos.x, pos.y + 95, 0}, 44, key, key);
  engine::Object* o = panel(name, parent, {kSwitchWidth, kSwitchHeight}, pos, kSwitchOn);
  // The switch is drawn shorter than a finger; its touch area is not.
  o->addComponent<engine::Toggle>()->minTouchSize = {kMinTouchSide, kMinTouchSide};
  engine::Object* knob = panel(name + "Knob", o, {kKnob, kKnob}, {0, 0, 0}, {0.96f, 0.96f, 0.96f, 1});
  // Lets a press on the knob reach the toggle on the track beneath it.
  knob->getComponent<engine::Image>()->raycastTarget = false;
  auto* view = o->addComponent<SoundSwitchView>();
  view->knob = knob;
  return o;
}

engine::Object* blocker(const std::string& name, engine::Object* parent, engine::Vec2 size, engine::Vec3 pos,
                        engine::Color color) {
  engine::Object* o = panel(name, parent, size, pos, color);
  // A press on a large backdrop should give no visible reaction.
  o->addComponent<engine::Button>()->showsPressed = false;
  return o;
}

engine::Object* overlayCanvas(const std::string& name, engine::Object* parent, int order) {
  engine::Object* o = rect(name, parent, kDesignFrame, {0, 0, 0});
  stretchOver(o);
  auto* canvas = o->addComponent<engine::Canvas>();
  canvas->mode = engine::Canvas::Mode::Overlay;
  canvas->sortingOrder = order;
  return o;
}

engine::TexturePtr padlockTexture() {
  // Built on the first call and shared by every later caller, so a change to its pixels would show
  // everywhere it is used.
  static engine::TexturePtr texture = [] {
    auto t = std::make_shared<engine::Texture>();
    t->name = "padlock";
    t->width = 64;
    t->height = 64;
    t->rgba.assign(64 * 64 * 4, 0);
    // Writes one opaque pixel, four bytes each in row order: (32, 40) starts at (40 * 64 + 32) * 4
    // = 10368. It checks no bounds; the loops keep x and y within 0 to 63.
    auto put = [&](int x, int y) {
      std::uint8_t* p = &t->rgba[(static_cast<std::size_t>(y) * 64 + x) * 4];
      p[0] = p[1] = p[2] = 245;
      p[3] = 255;
    };
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // Body: a rounded block over the lower half, with a keyhole.
        const bool body = y >= 28 && y <= 60 && x >= 10 && x <= 53 && !((y < 31 || y > 57) && (x < 13 || x > 50));
        // Columns 10 to 53 centre on 31.5, so half-pixel offsets keep the shape symmetric: the
        // slot's |kx| < 2 covers columns 30 to 33.
        const float kx = static_cast<float>(x) - 31.5f;
        const bool keyhole =
            (kx * kx + (y - 40.0f) * (y - 40.0f) < 16.0f) || (std::fabs(kx) < 2.0f && y >= 40 && y <= 50);
        // Shackle: a half ring above the body.
        const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 28.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        const bool shackle =
            (y <= 28 && r >= 11.0f && r <= 18.0f) || (y > 28 && y < 32 && std::fabs(std::fabs(dx) - 14.5f) < 3.5f);
        if ((body && !keyhole) || shackle) put(x, y);
      }
    t->version = 1;
    return t;
  }();
  return texture;
}

}  // namespace Quorvel_tangram::scenes

// Widget data: image, text, button and toggle state; real changes ask for a redraw.
#include "engine/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/internal/visibility.h"
#include "engine/object.h"
#include "engine/rect_transform.h"

namespace engine {

namespace {
// A widget draws inside its object's rect transform; without one it draws nothing.
std::optional<bool> widgetOnScreen(const Component& c) {
  const RectTransform* rt = c.object().getComponent<RectTransform>();
  // A missing rect transform gives a definite false, not an empty optional, so the caller can tell
  // "not drawn" from "no answer".
  return rt ? rectOnScreen(*rt) : false;
}
}  // namespace

std::optional<bool> Image::onScreen() const { return widgetOnScreen(*this); }
std::optional<bool> Text::onScreen() const { return widgetOnScreen(*this); }

void Image::setColor(Color c) {
  if (c == color_) return;
  color_ = c;
  markRedraw();
}

void Image::setSprite(Sprite s) {
  if (s == sprite_) return;
  sprite_ = std::move(s);
  markRedraw();
}

void Image::setTexture(TexturePtr t) {
  // Starting from a fresh Sprite drops whatever else the previous sprite held. The comparison in
  // setSprite then decides whether a redraw is needed, so setting the same whole texture again
  // costs nothing.
  Sprite s;
  s.texture = std::move(t);
  setSprite(std::move(s));
}

void Text::setText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  markRedraw();
}

void Text::setFontSize(int px) {
  // Zero and negative sizes are ignored and the old size stays, so the stored size remains
  // positive.
  if (px == fontSize_ || px <= 0) return;
  fontSize_ = px;
  markRedraw();
}

void Text::setColor(Color c) {
  if (c == color_) return;
  color_ = c;
  markRedraw();
}

void Text::setAlignment(Align a) {
  if (a == align_) return;
  align_ = a;
  markRedraw();
}

void Button::setInteractable(bool on) {
  if (on == interactable_) return;
  interactable_ = on;
  markRedraw();
}

void Button::click() {
  // Both conditions are tested at the moment of the click, so a widget disabled between press and
  // release does not fire.
  if (!interactable_ || !isActiveAndEnabled()) return;
  onClick.invoke();
}

void Button::setPressed(bool on) {
  if (on == pressed_) return;
  pressed_ = on;
  markRedraw();
}

void Toggle::setPressed(bool on) {
  if (on == pressed_) return;
  pressed_ = on;
  markRedraw();
}

Vec2 minTouchSizeOf(const Object& o) {
  if (const Button* b = o.getComponent<Button>()) return b->minTouchSize;
  if (const Toggle* t = o.getComponent<Toggle>()) return t->minTouchSize;
  return {0, 0};
}

std::optional<Rect> localTouchRect(const Object& o) {
  const RectTransform* rt = o.getComponent<RectTransform>();
  if (!rt) return std::nullopt;
  Rect r = rt->rect();
  const Vec2 wanted = minTouchSizeOf(o);
  if (wanted.x <= 0 && wanted.y <= 0) return r;
  // The object's scale relative to its canvas turns the wanted size (canvas units) into local units.
  const Object* canvas = &o;
  while (canvas && !canvas->getComponent<Canvas>()) canvas = canvas->parent();
  const Vec3 own = o.transform().lossyScale();
  const Vec3 base = canvas ? canvas->transform().lossyScale() : Vec3{1, 1, 1};
  const float sx = base.x != 0 ? std::fabs(own.x / base.x) : 1, sy = base.y != 0 ? std::fabs(own.y / base.y) : 1;
  const float w = std::max(r.width, sx > 0 ? wanted.x / sx : r.width);
  const float h = std::max(r.height, sy > 0 ? wanted.y / sy : r.height);
  return Rect{r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h};
}

Color shownColor(const Image& image) {
  const Object& o = image.object();
  const Button* button = o.getComponent<Button>();
  const Toggle* toggle = o.getComponent<Toggle>();
  const Color c = image.color();
  if (button && !button->interactable()) {
    // Half way to the dark ground: still the button's colour, plainly asleep, and opaque.
    constexpr float kDisabled = 0.5f;
    return {c.r * kDisabled, c.g * kDisabled, c.b * kDisabled, c.a};
  }
  const bool pressed = (button && button->showsPressed && button->isPressed()) || (toggle && toggle->isPressed());
  if (!pressed) return c;
  constexpr float kPressed = 0.72f;  // dark enough to see under a fingertip, light enough to keep the colour
  return {c.r * kPressed, c.g * kPressed, c.b * kPressed, c.a};
}

void Toggle::setIsOn(bool on) {
  // This early return also ends feedback loops: a listener that sets the value it was just given
  // comes back here and stops.
  if (on == isOn_) return;
  isOn_ = on;
  markRedraw();
  // Listeners run last, after the new state is stored, so one that reads isOn() sees the value it
  // was passed.
  onValueChanged.invoke(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  markRedraw();
}

void Toggle::click() {
  if (!interactable_ || !isActiveAndEnabled()) return;
  // Going through setIsOn gives a click the same redraw and notification as a change made by code.
  setIsOn(!isOn_);
}

}  // namespace engine

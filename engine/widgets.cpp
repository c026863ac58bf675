// Widget data: image, text, button and toggle state; real changes ask for a redraw.
#include "engine/widgets.h"

#include "engine/internal/visibility.h"
#include "engine/object.h"
#include "engine/rect_transform.h"

namespace engine {

namespace {
// A widget draws inside its object's rect transform; without one it draws nothing.
std::optional<bool> widgetOnScreen(const Component& c) {
  const RectTransform* rt = c.object().getComponent<RectTransform>();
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

Color shownColor(const Image& image) {
  const Object& o = image.object();
  const Button* button = o.getComponent<Button>();
  const Toggle* toggle = o.getComponent<Toggle>();
  const bool pressed = (button && button->showsPressed && button->isPressed()) || (toggle && toggle->isPressed());
  if (!pressed) return image.color();
  constexpr float kPressed = 0.72f;  // dark enough to see under a fingertip, light enough to keep the colour
  const Color c = image.color();
  return {c.r * kPressed, c.g * kPressed, c.b * kPressed, c.a};
}

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  markRedraw();
  onValueChanged.invoke(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  markRedraw();
}

void Toggle::click() {
  if (!interactable_ || !isActiveAndEnabled()) return;
  setIsOn(!isOn_);
}

}  // namespace engine

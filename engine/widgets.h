// Canvas widgets as data components: canvas, image, text label, button, toggle. The backend draws them.
#pragma once

#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/renderers.h"
#include "engine/signal.h"
#include "engine/texture.h"

namespace engine {

/// Marks an object as a canvas: its descendants' widgets are laid out in its (reference pixel) units.
/// A world canvas's widgets are sorted with the world renderers by z; an overlay canvas is drawn over
/// everything, in tree order (higher sortingOrder later).
class Canvas : public Cloneable<Canvas> {
 public:
  /// World: drawn with the scene by depth; Overlay: on top of everything, in canvas order.
  enum class Mode { World, Overlay };
  /// How this widget is drawn.
  Mode mode = Mode::World;
  /// Order among overlay widgets (higher on top).
  int sortingOrder = 0;
};

/// A filled rectangle (its object's RectTransform), plain or showing a sprite/texture, tinted.
class Image : public Cloneable<Image> {
 public:
  Color color() const { return color_; }
  /// Sets the tint (marks a redraw only when it changed).
  void setColor(Color c);
  const Sprite& sprite() const { return sprite_; }
  /// Sets the sprite shown (marks a redraw only when it changed).
  void setSprite(Sprite s);
  /// Shows a whole texture (shorthand for a sprite of it).
  void setTexture(TexturePtr t);
  /// Whether presses stop here (widgets in front of the world catch presses only when true).
  bool raycastTarget = true;
  std::optional<bool> onScreen() const override;

 private:
  Color color_ = Color::white();
  Sprite sprite_;
};

/// A text label drawn inside its object's RectTransform.
class Text : public Cloneable<Text> {
 public:
  /// Horizontal alignment of the text in its rectangle.
  enum class Align { Left, Center, Right };
  const std::string& text() const { return text_; }
  /// Sets the text (marks a redraw only when it changed).
  void setText(std::string t);
  int fontSize() const { return fontSize_; }
  /// Sets the font size in reference pixels.
  void setFontSize(int px);
  Color color() const { return color_; }
  /// Sets the text colour.
  void setColor(Color c);
  Align alignment() const { return align_; }
  /// Sets the alignment.
  void setAlignment(Align a);
  std::optional<bool> onScreen() const override;

 private:
  std::string text_;
  int fontSize_ = 40;
  Color color_ = Color::black();
  Align align_ = Align::Center;
};

/// A pressable widget: a press and release inside its RectTransform clicks it when interactable.
class Button : public Cloneable<Button> {
 public:
  Button() = default;
  /// A clone has no listeners (they capture the original's owners).
  Button(const Button& o)
      : Cloneable(o), showsPressed(o.showsPressed), minTouchSize(o.minTouchSize), interactable_(o.interactable_) {}
  bool interactable() const { return interactable_; }
  /// A button that is not interactable ignores presses and shows dimmed.
  void setInteractable(bool on);
  /// Click listeners, called in order.
  Signal<> onClick;
  /// Clicks as a press-release would (does nothing when not interactable or not active and enabled).
  void click();
  /// Held down by the pointer, which is still over it (input sets it; a release clears it).
  bool isPressed() const { return pressed_; }
  /// Set while a press on the button is held (drawn pressed).
  void setPressed(bool on);
  /// Whether its image darkens while pressed; off for press blockers that only stop presses.
  bool showsPressed = true;
  /// The smallest area a finger presses it through, in its canvas's units: the drawn rectangle grows
  /// about its centre to at least this size, so a small control keeps a finger-sized target.
  Vec2 minTouchSize{0, 0};

 private:
  bool interactable_ = true;
  bool pressed_ = false;
};

/// An on/off widget; a click flips it. Listeners hear every change, also one made by code.
class Toggle : public Cloneable<Toggle> {
 public:
  Toggle() = default;
  Toggle(const Toggle& o)
      : Cloneable(o), minTouchSize(o.minTouchSize), isOn_(o.isOn_), interactable_(o.interactable_) {}
  bool isOn() const { return isOn_; }
  /// Sets the state; listeners run when it changes.
  void setIsOn(bool on);
  /// Sets the state without telling anyone.
  void setIsOnWithoutNotify(bool on);
  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  /// Raised with the new value whenever the toggle flips.
  Signal<bool> onValueChanged;
  /// Flips the toggle as a press would (raises onValueChanged).
  void click();
  /// Held down by the pointer, which is still over it (input sets it; a release clears it).
  bool isPressed() const { return pressed_; }
  /// Set while a press on the toggle is held.
  void setPressed(bool on);
  /// The smallest area a finger presses it through, in its canvas's units (as Button::minTouchSize).
  Vec2 minTouchSize{0, 0};

 private:
  bool isOn_ = false;
  bool interactable_ = true;
  bool pressed_ = false;
};

/// The smallest touch size of the button or toggle on the object (zero without one).
Vec2 minTouchSizeOf(const Object& object);

/// The rectangle a finger presses the widget on this object through, in the object's local units: its
/// drawn rectangle grown about its centre to minTouchSizeOf(object), measured in its canvas's units
/// (whatever scales lie between). Nothing when the object has no rect transform.
std::optional<Rect> localTouchRect(const Object& object);

/// The colour a backend draws an image in: its own, darkened while the button or toggle on its object
/// is pressed, so that a finger sees its press land, and darker still while its button is not
/// interactable.
Color shownColor(const Image& image);

}  // namespace engine

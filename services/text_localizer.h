// Keeps one text label showing the selected language's text for its key.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/signal.h"

namespace engine {
class Text;
}

namespace Quorvel_tangram {

class Localization;

/// Sits on a text label; shows Localization::Get(key) when it becomes active and on every language
/// change of the scene's Localization, from waking until it is destroyed.
class TextLocalizer : public engine::Cloneable<TextLocalizer> {
 public:
  TextLocalizer() = default;
  explicit TextLocalizer(std::string k) : key(std::move(k)) {}
  /// A copy (for Object::instantiate) keeps the key only; it finds its label and subscribes when it wakes.
  TextLocalizer(const TextLocalizer& other) : Cloneable(other), key(other.key) {}

  /// The key whose text the label shows; set in the scene.
  std::string key;
  /// The label on the same object, found on waking.
  engine::Ref<engine::Text> text;

  /// Sets the label to the text of key.
  void OnLocalize();

  void awake() override;
  void onEnable() override;
  void onDestroy() override;

 private:
  // Kept so that the unsubscription reaches the instance subscribed to, never a later one.
  engine::Ref<Localization> subscribedTo_;
  engine::Signal<>::Id subscription_ = 0;
};

}  // namespace Quorvel_tangram

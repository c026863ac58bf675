// Keeps one text label showing the selected language's text for its key.
#include "services/text_localizer.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "services/localization.h"

namespace Quorvel_tangram {

// Finds the label beside it, subscribes to the language change signal and rewrites the label on
// enabling and on each signal. Without a label or a key it removes itself before subscribing.
void TextLocalizer::awake() {
  text = object().getComponent<engine::Text>();
  if (!text || key.empty()) {
    engine::logWarning("TextLocalizer on \"" + object().name() + "\": " + (text ? "empty key" : "no text label") +
                       "; removed");
    // With no label, OnLocalize does nothing if it is still called.
    text.reset();
    object().removeComponent(this);
    return;
  }
  if (Localization* localization = Localization::Instance()) {
    subscribedTo_ = localization;
    subscription_ = localization->onLocalize.addListener([this] { OnLocalize(); });
  }
}

void TextLocalizer::onEnable() { OnLocalize(); }

void TextLocalizer::OnLocalize() {
  if (engine::Text* label = text.get()) label->setText(Localization::Get(key));
}

void TextLocalizer::onDestroy() {
  // subscribedTo_ is null when awake found no Localization, so there is nothing to undo.
  if (Localization::IsInstance() && subscribedTo_) subscribedTo_->onLocalize.removeListener(subscription_);
  subscribedTo_.reset();
}

}  // namespace Quorvel_tangram

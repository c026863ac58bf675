// The platform's full-screen list screens as overlay widgets.
#include "platform/leaderboard_screen.h"

#include "engine/input.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/widgets.h"

namespace platform {

namespace {

// Builds a list screen as a widget tree: a shaded root that carries the canvas, the button and the
// closer component, with a panel of labels beneath it. A tap or the back key destroys the root and
// everything goes with it, but only the back key calls onClosedByBackKey, which the caller sets on
// the returned root. Long lists are cut to a fixed number of rows.
constexpr float kWidth = 1080.0f;
constexpr float kHeight = 1920.0f;
constexpr float kLineHeight = 90.0f;
// Drawn after every canvas of the game.
constexpr int kSortingOrder = 10000;

engine::Object* addLabel(engine::Object* parent, const std::string& name, const std::string& text, float y,
                         int fontSize, engine::Color color) {
  engine::Object* label = engine::Object::create(name, parent);
  label->addComponent<engine::RectTransform>(engine::Vec2{840.0f, kLineHeight});
  label->transform().setLocalPosition({0.0f, y, 0.0f});
  auto* t = label->addComponent<engine::Text>();
  t->setText(text);
  t->setFontSize(fontSize);
  t->setColor(color);
  return label;
}

}  // namespace

void ServiceScreenCloser::update() {
  // A tap may have marked the screen for destruction already in this frame; the press is then
  // ignored, so the callback does not run for it.
  if (!engine::Input::getKeyDown(engine::Key::Back) || object().isDestroying()) return;
  engine::destroy(&object());
  if (onClosedByBackKey) onClosedByBackKey();
}

engine::Object* buildServiceScreen(const std::string& name, const std::string& title,
                                   const std::vector<std::string>& lines) {
  engine::Object* root = engine::Object::create(name);
  auto* canvas = root->addComponent<engine::Canvas>();
  canvas->mode = engine::Canvas::Mode::Overlay;
  canvas->sortingOrder = kSortingOrder;
  root->addComponent<engine::RectTransform>(engine::Vec2{kWidth, kHeight});
  // Turns reference pixels into scene units: 1920 / 192 = 10 high and 1080 / 192 = 5.625 wide.
  root->transform().setLocalScale({1.0f / 192.0f, 1.0f / 192.0f, 1.0f});
  root->addComponent<engine::Image>()->setColor({0.0f, 0.0f, 0.0f, 0.6f});
  // The whole screen is one button, so a tap anywhere (panel and labels included) closes it and
  // nothing under it sees the press.
  engine::Ref<engine::Object> self = root;
  // The listener holds a handle to the root and tests it before use, rather than relying on a raw
  // pointer.
  root->addComponent<engine::Button>()->onClick.addListener([self] {
    if (self) engine::destroy(self.get());
  });
  root->addComponent<ServiceScreenCloser>();

  engine::Object* panel = engine::Object::create("Panel", root);
  panel->addComponent<engine::RectTransform>(engine::Vec2{920.0f, 1560.0f});
  auto* panelImage = panel->addComponent<engine::Image>();
  panelImage->setColor({0.97f, 0.95f, 0.90f, 1.0f});
  // Lets taps on the panel reach the root's button.
  panelImage->raycastTarget = false;

  const engine::Color ink{0.15f, 0.15f, 0.2f, 1.0f};
  addLabel(panel, "Title", title, 660.0f, 64, ink);
  // The summary label needs a row of its own, so an overlong list gives up one entry: 12 entries
  // all appear, while 13 show 11 and "... and 2 more".
  const int shown = static_cast<int>(lines.size()) > kServiceScreenMaxLines ? kServiceScreenMaxLines - 1
                                                                            : static_cast<int>(lines.size());
  // Rows run down from 520 in steps of 90, so the twelfth sits at 520 - 11 * 90 = -470, above the
  // hint at -680.
  float y = 520.0f;
  for (int i = 0; i < shown; ++i, y -= kLineHeight)
    addLabel(panel, "Line" + std::to_string(i), lines[static_cast<size_t>(i)], y, 44, ink);
  // The loop has left y one step below the last entry, which is where the summary goes.
  if (shown < static_cast<int>(lines.size()))
    addLabel(panel, "Line" + std::to_string(shown),
             "... and " + std::to_string(lines.size() - static_cast<size_t>(shown)) + " more", y, 44, ink);
  addLabel(panel, "Hint", "Tap to close", -680.0f, 36, {0.45f, 0.45f, 0.5f, 1.0f});
  return root;
}

}  // namespace platform

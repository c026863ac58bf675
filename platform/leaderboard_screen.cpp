// The platform's full-screen list screens as overlay widgets.
#include "platform/leaderboard_screen.h"

#include "engine/input.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/screen_layout.h"
#include "engine/widgets.h"

namespace platform {

namespace {

constexpr float kLineHeight = 90.0f;
constexpr float kPanelWidth = 920.0f;
// Drawn after every canvas of the game.
constexpr int kSortingOrder = 10000;

// The game's dark look (its ground, dialog and control colours), so that the platform's screen reads as
// part of the game. Opaque: the screen covers whatever lies under it.
constexpr engine::Color kGround{0.13f, 0.15f, 0.20f, 1.0f};
constexpr engine::Color kPanel{0.20f, 0.24f, 0.31f, 1.0f};
constexpr engine::Color kRow{0.25f, 0.29f, 0.36f, 1.0f};
constexpr engine::Color kInk{0.96f, 0.96f, 0.96f, 1.0f};
constexpr engine::Color kQuietInk{0.66f, 0.69f, 0.75f, 1.0f};

engine::Object* addRect(engine::Object* parent, const std::string& name, engine::Vec2 size, float y) {
  engine::Object* o = engine::Object::create(name, parent);
  o->addComponent<engine::RectTransform>(size);
  o->transform().setLocalPosition({0.0f, y, 0.0f});
  return o;
}

engine::Object* addLabel(engine::Object* parent, const std::string& name, const std::string& text, float y,
                         int fontSize, engine::Color color) {
  engine::Object* label = addRect(parent, name, {840.0f, kLineHeight}, y);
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
                                   const std::vector<std::string>& lines, const std::string& hint) {
  engine::Object* root = engine::Object::create(name);
  auto* canvas = root->addComponent<engine::Canvas>();
  canvas->mode = engine::Canvas::Mode::Overlay;
  canvas->sortingOrder = kSortingOrder;
  // The window's whole shape from the first frame (a canvas root follows later changes of it).
  root->addComponent<engine::RectTransform>(engine::currentCanvasSize());
  root->transform().setLocalScale({1.0f / 192.0f, 1.0f / 192.0f, 1.0f});
  root->addComponent<engine::Image>()->setColor(kGround);
  // The whole screen is one button, so a tap anywhere (panel and labels included) closes it and
  // nothing under it sees the press.
  engine::Ref<engine::Object> self = root;
  auto* button = root->addComponent<engine::Button>();
  button->showsPressed = false;
  button->onClick.addListener([self] {
    if (self) engine::destroy(self.get());
  });
  root->addComponent<ServiceScreenCloser>();

  const int shown = static_cast<int>(lines.size()) > kServiceScreenMaxLines ? kServiceScreenMaxLines - 1
                                                                            : static_cast<int>(lines.size());
  const int rows = shown + (shown < static_cast<int>(lines.size()) ? 1 : 0);
  // The panel is as tall as its rows, under a title, above the closing hint: one line does not float
  // in a page-high sheet.
  const float rowsHeight = static_cast<float>(rows) * kLineHeight;
  const float panelHeight = 200.0f + rowsHeight + 40.0f;
  engine::Object* panel = addRect(root, "Panel", {kPanelWidth, panelHeight}, 60.0f);
  auto* panelImage = panel->addComponent<engine::Image>();
  panelImage->setColor(kPanel);
  panelImage->raycastTarget = false;

  const float top = panelHeight / 2;
  addLabel(panel, "Title", title, top - 100.0f, 64, kInk);
  float y = top - 200.0f - kLineHeight / 2;
  for (int i = 0; i < rows; ++i, y -= kLineHeight) {
    // Every other row on a lighter band, so that a name and its score read along one line.
    if (i % 2 == 0) {
      auto* band = addRect(panel, "Row" + std::to_string(i), {kPanelWidth - 60.0f, kLineHeight}, y)
                       ->addComponent<engine::Image>();
      band->setColor(kRow);
      band->raycastTarget = false;
    }
    const std::string text = i < shown
                                 ? lines[static_cast<size_t>(i)]
                                 : "... and " + std::to_string(lines.size() - static_cast<size_t>(shown)) + " more";
    addLabel(panel, "Line" + std::to_string(i), text, y, 44, kInk);
  }
  addLabel(root, "Hint", hint, 60.0f - panelHeight / 2 - 80.0f, 40, kQuietInk);
  return root;
}

}  // namespace platform

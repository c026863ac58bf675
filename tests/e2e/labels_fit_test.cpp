// Every label of the three screens fits its rectangle in every shipped string table, measured with the
// font the game draws with, at the reference size and at several window shapes' own.
#include <SDL.h>

#include <algorithm>
#include <functional>
#include <map>

#include "core/scene_names.h"
#include "engine/camera.h"
#include "engine/rect_transform.h"
#include "engine/sdl/sdl_text.h"
#include "engine/widgets.h"
#include "screens/main_script.h"
#include "screens/tip_panel.h"
#include "services/localization.h"
#include "services/string_table.h"
#include "services/text_localizer.h"
#include "tests/e2e/menus_session.h"

namespace menus_e2e {
namespace {

using Quorvel_tangram::StringTable;

// Software renderer on a surface: SDL2_ttf measures by rendering, and this needs no video driver.
class Ruler {
 public:
  // Each step needs the one before it. If the surface, the renderer or both cannot be made, text_
  // stays null and ready() returns false.
  Ruler() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (renderer_) text_ = std::make_unique<engine::sdl::TextCache>(renderer_, TANGRAM_FONT);
  }
  ~Ruler() {
    // The cache was built on the renderer, so it goes first. Left to the member destructors, it
    // would be destroyed only after this body had already freed the renderer and the surface under
    // it.
    text_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ready() const { return text_ != nullptr; }
  // Dereferences text_ unchecked, so call it only once ready() has returned true.
  std::pair<int, int> measure(const std::string& text, int pixelSize) { return text_->measure(text, pixelSize); }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<engine::sdl::TextCache> text_;
};

// A key the table lacks yields the key itself, so a missing entry is still measured, as the bare
// key.
std::string entry(const StringTable& table, const std::string& key) {
  auto it = table.find(key);
  return it == table.end() ? key : it->second;
}

// Labels whose text the screens write themselves, by object name: every text each may show.
using Texts = std::function<std::vector<std::string>(const StringTable&)>;
const std::map<std::string, Texts>& codeWritten() {
  static const std::map<std::string, Texts> m = {
      {"btnDiffText",
       [](const StringTable& t) {
         return std::vector<std::string>{entry(t, "btneasy"), entry(t, "btnmedium"), entry(t, "btnadvanced"),
                                         entry(t, "btnhard"), entry(t, "btnexpert")};
       }},
      {"txttitle", [](const StringTable& t) { return std::vector<std::string>{entry(t, "levelTitle")}; }},
      {"lb_levelWord",
       [](const StringTable& t) {
         std::vector<std::string> headings;
         for (const char* difficulty : Quorvel_tangram::sceneNames::kDifficultyButtons)
           headings.push_back(Quorvel_tangram::MainScript::levelHeading(entry(t, difficulty), entry(t, "level")));
         return headings;
       }},
      {"lb_ins", [](const StringTable& t) { return std::vector<std::string>{entry(t, "lb_ins")}; }},
      {"lb_notip",
       [](const StringTable& t) {
         return std::vector<std::string>{Quorvel_tangram::hintCountText(entry(t, "tipRemain"), 3),
                                         Quorvel_tangram::hintCountText(entry(t, "tipRemain"), 99), entry(t, "noTip")};
       }},
      {"txtComplete", [](const StringTable& t) { return std::vector<std::string>{entry(t, "levelComplete")}; }},
      {"quitText", [](const StringTable& t) { return std::vector<std::string>{entry(t, "quitTitle")}; }},
      // Numbers at their widest.
      {"btnTip1Count", [](const StringTable&) { return std::vector<std::string>{"99"}; }},
      {"lb_level", [](const StringTable&) { return std::vector<std::string>{"88"}; }},
      {"pageRange", [](const StringTable&) { return std::vector<std::string>{"81 - 88"}; }},
      {"btneasyProgress", [](const StringTable&) { return std::vector<std::string>{"88 / 88"}; }},
  };
  return m;
}

// Depth first, a parent before its children. The pointers are borrowed from the scene, so they
// hold only while it stays loaded.
void collectTexts(engine::Object* o, std::vector<engine::Object*>& out) {
  if (o->getComponent<engine::Text>()) out.push_back(o);
  for (engine::Object* c : o->children()) collectTexts(c, out);
}

// Every label at one window shape: measured at the reference size and at the window's own.
void checkLabelsAt(int windowW, int windowH) {
  SCOPED_TRACE(std::to_string(windowW) + "x" + std::to_string(windowH));
  const fs::path dir = testDir("fit");
  Session s(dir, windowW, windowH);
  const engine::Rect frame = engine::referenceFrame(windowW, windowH);
  const float windowScale = std::max(frame.width, frame.height) / engine::kReferenceHeight;
  s.seconds(1.2);  // the three screens are loaded side by side
  Ruler ruler;
  ASSERT_TRUE(ruler.ready()) << "no font at " << TANGRAM_FONT;

  std::vector<engine::Object*> labels;
  for (const char* scene : {"MainMenu", "LevelMenu", "Game"}) {
    engine::Scene* sc = engine::Scenes::getScene(scene);
    ASSERT_NE(sc, nullptr) << scene;
    for (engine::Object* root : sc->roots()) collectTexts(root, labels);
  }
  ASSERT_GT(labels.size(), 60u);

  int checked = 0;
  for (const Quorvel_tangram::TextResource& resource : Quorvel_tangram::loadShippedStringTables()) {
    const StringTable table = Quorvel_tangram::parseStringTable(resource.text, resource.name);
    for (engine::Object* o : labels) {
      const auto* label = o->getComponent<engine::Text>();
      const auto* rt = o->getComponent<engine::RectTransform>();
      ASSERT_NE(rt, nullptr) << o->name();
      std::vector<std::string> texts;
      if (auto* localizer = o->getComponent<Quorvel_tangram::TextLocalizer>())
        texts.push_back(entry(table, localizer->key));
      std::string name = o->name();
      if (name.size() > 8 && name.ends_with("Progress")) name = "btneasyProgress";
      if (auto it = codeWritten().find(name); it != codeWritten().end())
        for (std::string& t : it->second(table)) texts.push_back(std::move(t));
      if (texts.empty()) texts.push_back(label->text());
      // The label's size in reference pixels (one world unit is 192), whatever scales its parents add.
      const auto c = rt->worldCorners();
      const float width = (c[3].x - c[0].x) * engine::kReferencePixelsPerUnit;
      const float height = (c[1].y - c[0].y) * engine::kReferencePixelsPerUnit;
      const float scale = width / rt->rect().width;
      for (const std::string& text : texts) {
        if (text.empty()) continue;
        for (float window : {1.0f, windowScale}) {  // the reference size and this window's
          const int px = static_cast<int>(std::lround(static_cast<float>(label->fontSize()) * scale * window));
          const auto [w, h] = ruler.measure(text, px);
          ++checked;
          EXPECT_LE(w, width * window + 0.5f) << resource.name << ": \"" << text << "\" in " << o->name() << " is " << w
                                              << " px wide, its rectangle " << width * window;
          EXPECT_LE(h, height * window + 0.5f) << resource.name << ": \"" << text << "\" in " << o->name() << " is "
                                               << h << " px high, its rectangle " << height * window;
        }
      }
    }
  }
  EXPECT_GT(checked, 500);

  // The main menu's quit question comes from the tables as well.
  s.back();
  engine::Object* question = engine::find("quitText");
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->getComponent<engine::Text>()->text(), Quorvel_tangram::Localization::Get("quitTitle"));
  EXPECT_NE(Quorvel_tangram::Localization::Get("quitTitle"), "quitTitle");
  fs::remove_all(dir);
}

// The default window, a tall phone, and both landscape shapes (where a short frame scales its labels).
TEST(LabelsFit, EveryLabelFitsItsRectangleInEveryStringTable) {
  for (auto [w, h] : {std::pair{540, 960}, {360, 780}, {780, 360}, {1180, 820}}) checkLabelsAt(w, h);
}

}  // namespace
}  // namespace menus_e2e

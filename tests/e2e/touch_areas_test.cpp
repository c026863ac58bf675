// Every control of every screen, read from the dump, keeps a finger-sized touch area that no other
// overlaps, with text readable, on the smallest and a large phone and in the window; a page dot's
// touch area leads to its page right up to its edge.
#include <algorithm>
#include <iostream>
#include <sstream>

#include "app/driver/game_autoplay.h"
#include "tests/e2e/menus_session.h"

namespace menus_e2e {
namespace {

// A window and the CSS width it stands for: a phone's window is its CSS pixels; a desktop window is held
// to the same share of its width as on the smallest phone.
struct Shape {
  int width, height;
  float cssWidth;
  float px(float css) const { return css * static_cast<float>(width) / cssWidth; }
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
const Shape kShapes[] = {{320, 568, 320},  {360, 640, 360},   {360, 780, 360}, {412, 915, 412},
                         {820, 1180, 820}, {1180, 820, 1180}, {780, 360, 780}, {540, 960, 320}};

constexpr float kFingerCss = 44;  // the smallest touch side, CSS px
constexpr float kTextCss = 12;    // the smallest text, CSS px

struct Box {
  float x, y, w, h;
};
Box box(const nlohmann::json& r) { return {r["x"], r["y"], r["w"], r["h"]}; }
bool overlap(const Box& a, const Box& b) {
  constexpr float kEdge = 0.01f;  // areas that share an edge do not overlap
  return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) > kEdge &&
         std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) > kEdge;
}
bool inside(const Box& in, const Box& out) {
  constexpr float kSlack = 0.01f;
  return in.x >= out.x - kSlack && in.y >= out.y - kSlack && in.x + in.w <= out.x + out.w + kSlack &&
         in.y + in.h <= out.y + out.h + kSlack;
}

// The controls a player can press on the screen shown: reachable, and not a press blocker.
std::vector<nlohmann::json> pressable(const nlohmann::json& dump) {
  std::vector<nlohmann::json> out;
  for (const nlohmann::json& c : dump["controls"])
    if (c["reachable"] && !c["blocker"]) out.push_back(c);
  return out;
}

// Checks one screen's dump at one shape and returns its smallest touch side, for the record.
float checkScreen(const nlohmann::json& dump, const Shape& shape, const std::string& screen,
                  const std::vector<std::string>& mustHave) {
  const std::string where = screen + " at " + shape.name();
  const std::vector<nlohmann::json> controls = pressable(dump);
  for (const std::string& name : mustHave)
    EXPECT_TRUE(
        std::any_of(controls.begin(), controls.end(), [&](const nlohmann::json& c) { return c["name"] == name; }))
        << where << ": " << name << " is not among the pressable controls";
  const float finger = shape.px(kFingerCss);
  float smallest = 1e9f;
  std::string smallestName;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const std::string name = controls[i]["name"];
    const Box touch = box(controls[i]["touch"]);
    EXPECT_GE(touch.w, finger) << where << ": " << name << "'s touch area is " << touch.w << " px wide";
    EXPECT_GE(touch.h, finger) << where << ": " << name << "'s touch area is " << touch.h << " px high";
    EXPECT_TRUE(inside(box(controls[i]["drawn"]), touch)) << where << ": " << name << " is drawn outside its area";
    if (std::min(touch.w, touch.h) < smallest) {
      smallest = std::min(touch.w, touch.h);
      smallestName = name;
    }
    for (std::size_t k = i + 1; k < controls.size(); ++k)
      EXPECT_FALSE(overlap(touch, box(controls[k]["touch"]))) << where << ": the touch areas of " << name << " and "
                                                              << controls[k]["name"].get<std::string>() << " overlap";
  }
  // Text on the window (the other screens wait beside it) at least the smallest readable size.
  const float text = shape.px(kTextCss);
  for (const nlohmann::json& label : dump["labels"]) {
    if (!label.contains("fontPx")) continue;
    const float cx = label["x"].get<float>() + label["w"].get<float>() / 2;
    const float cy = label["y"].get<float>() + label["h"].get<float>() / 2;
    if (cx < 0 || cy < 0 || cx > static_cast<float>(shape.width) || cy > static_cast<float>(shape.height)) continue;
    EXPECT_GE(label["fontPx"].get<float>(), text - 0.01f)
        << where << ": \"" << label["text"].get<std::string>() << "\" in " << label["name"].get<std::string>();
  }
  std::cout << "smallest touch side on " << where << ": " << smallest << " px (" << smallestName << "), at least "
            << finger << "\n";
  return smallest;
}

TEST(TouchAreas, EveryControlOfEveryScreenIsFingerSizedAndNoTwoAreasOverlap) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name());
    ScratchDir dir("touch");
    Session s(dir.path, shape.width, shape.height);
    auto dump = [&] {
      nlohmann::json j;
      Quorvel_tangram::app::dumpState(j, shape.width, shape.height);
      return j;
    };
    s.seconds(1.5);
    checkScreen(dump(), shape, "main menu", {"btnStart", "btnGC", "btnReview", "btnMore", "ToggleMusic", "ToggleSfx"});

    s.back();
    s.seconds(0.6);
    ASSERT_TRUE(s.menus()["quitConfirmation"]);
    checkScreen(dump(), shape, "quit question", {"btnQuitYes", "btnQuitNo"});
    s.tap("btnQuitNo");
    s.seconds(0.6);

    s.tap("btnStart");
    s.seconds(1.1);
    ASSERT_TRUE(s.menus()["chooserShown"]);
    checkScreen(dump(), shape, "difficulty chooser",
                {"btneasy", "btnmedium", "btnadvanced", "btnhard", "btnexpert", "btnMiddleBack"});

    s.tap("btneasy");
    s.seconds(1.1);
    const nlohmann::json grid = dump();
    ASSERT_EQ(grid["menus"]["pages"], 5);  // the most pages, so the widest row of dots
    // "<" sleeps on the first page; on the second both arrows lead somewhere.
    checkScreen(grid, shape, "level grid", {"btnLevelBack", "btnDiff", "level1", "btnRight", "confirm"});
    const auto controls = pressable(grid);
    EXPECT_EQ(std::count_if(controls.begin(), controls.end(), [](const auto& c) { return c["name"] == "dotImage"; }),
              5);
    s.tap("btnRight");
    s.seconds(0.4);
    checkScreen(dump(), shape, "level grid, second page",
                {"btnLevelBack", "btnDiff", "level21", "btnLeft", "btnRight"});
    s.tap("btnLeft");
    s.seconds(0.4);

    s.tap("level1");
    s.seconds(1.1);
    ASSERT_EQ(s.menus()["frontScreen"], "game");
    checkScreen(dump(), shape, "game screen", {"btnMenu", "btnMain", "btnRetry", "btnTip", "btnAdHint"});

    s.tap("btnTip");
    s.seconds(1.2);
    checkScreen(dump(), shape, "hint dialog", {"btnNo", "btnYes"});
    s.tap("btnNo");
    s.seconds(1.2);

    const auto solved = Quorvel_tangram::app::solveCurrentLevel();
    ASSERT_TRUE(solved.solved) << solved.reason;
    s.seconds(1.2);
    checkScreen(dump(), shape, "level-complete panel", {"btnRetry", "btnConti"});
  }
}

// Taps each page dot just inside each edge of its touch area, from another page, and lands on its page.
TEST(TouchAreas, APageDotTappedAtItsTouchAreasEdgeOpensItsPage) {
  const Shape shape = kShapes[0];
  ScratchDir dir("dots");
  Session s(dir.path, shape.width, shape.height);
  s.seconds(1.5);
  s.openGrid();
  nlohmann::json j;
  Quorvel_tangram::app::dumpState(j, shape.width, shape.height);
  std::vector<Box> dots;
  for (const nlohmann::json& c : pressable(j))
    if (c["name"] == "dotImage") dots.push_back(box(c["touch"]));
  ASSERT_EQ(dots.size(), 5u);
  std::sort(dots.begin(), dots.end(), [](const Box& a, const Box& b) { return a.x < b.x; });
  constexpr float kIn = 0.5f;  // half a pixel inside the edge
  for (int page = 0; page < static_cast<int>(dots.size()); ++page) {
    const Box& d = dots[page];
    const Box& other = dots[(page + 2) % dots.size()];
    const engine::Vec2 edges[] = {{d.x + kIn, d.y + d.h / 2}, {d.x + d.w - kIn, d.y + d.h / 2},
                                  {d.x + d.w / 2, d.y + kIn}, {d.x + d.w / 2, d.y + d.h - kIn},
                                  {d.x + kIn, d.y + kIn},     {d.x + d.w - kIn, d.y + d.h - kIn}};
    for (const engine::Vec2& p : edges) {
      s.tapAt({other.x + other.w / 2, other.y + other.h / 2});
      s.seconds(0.7);
      ASSERT_EQ(s.menus()["page"], (page + 2) % static_cast<int>(dots.size()));
      s.tapAt(p);
      s.seconds(0.7);
      EXPECT_EQ(s.menus()["page"], page) << "a tap at " << p.x << ", " << p.y << " on the area of dot " << page;
    }
  }
}

}  // namespace
}  // namespace menus_e2e
